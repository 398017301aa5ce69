// --output-dir: each call's answer in a file of its own, named after the data
// set, so that a session over many data sets gives one file each.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "language/code_page.h"
#include "printers/output_buffer.h"
#include "printers/result_format.h"

namespace minikernel {

// One answer on its way to its file. It is written under a hidden name and
// takes the file's own name only when kept, so that a failed call leaves no
// file, and an older file of that name stays as it was.
class AnswerFile {
  public:
    // given: the names taken in the folder, where this file's name stays only when it is kept.
    AnswerFile(int fd, std::filesystem::path writing, std::filesystem::path path, Format format,
               const CodePage& codePage, std::map<std::string, std::string>& given);
    // Removes what was written, unless it was kept.
    ~AnswerFile();
    AnswerFile(const AnswerFile&) = delete;
    AnswerFile& operator=(const AnswerFile&) = delete;

    ResultFormat& Results() { return *results_; }
    const std::filesystem::path& Path() const { return path_; }
    // Gives the answer its name: empty, or what failed (the file is then removed).
    std::string Keep();

  private:
    void Close();

    int fd_;
    std::filesystem::path writing_;
    std::filesystem::path path_;
    std::unique_ptr<OutputBuffer> out_;
    std::unique_ptr<ResultFormat> results_;
    std::map<std::string, std::string>& given_;
    bool kept_ = false;
};

class AnswerFolder {
  public:
    AnswerFolder(std::filesystem::path folder, Format format, const CodePage& codePage);

    // Makes the folder where it is missing: empty, or what failed.
    std::string Make() const;

    struct Opened {
        std::unique_ptr<AnswerFile> file;
        // What failed, when there is no file.
        std::string problem;
        // The name an earlier answer of this session took, when this one had to take another.
        std::string taken;
    };
    // The file for the answer to a call of the data set at path (as the call names it).
    Opened Open(std::string_view dataSetPath);

    // The last part of the path without its extension: CARS for Z:\data\CARS.sas7bdat.
    static std::string DataSetName(std::string_view path, const CodePage& codePage);

  private:
    std::filesystem::path folder_;
    Format format_;
    const CodePage& codePage_;
    // The file names this session's answers have, by their lower case: no answer overwrites another.
    std::map<std::string, std::string> given_;
};

}  // namespace minikernel
