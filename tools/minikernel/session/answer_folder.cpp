#include "session/answer_folder.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "language/ascii_case.h"

namespace minikernel {
namespace {

const char* Extension(Format format) {
    switch (format) {
        case Format::Json: return ".json";
        case Format::Csv: return ".csv";
        default: return ".m";
    }
}

std::string Reason(int error) {
    return std::strerror(error);
}

}  // namespace

AnswerFile::AnswerFile(int fd, std::filesystem::path writing, std::filesystem::path path, Format format,
                       const CodePage& codePage, std::map<std::string, std::string>& given)
    : fd_(fd),
      writing_(std::move(writing)),
      path_(std::move(path)),
      out_(std::make_unique<OutputBuffer>(fd)),
      results_(MakeResultFormat(format, *out_, codePage)),
      given_(given) {
    given_.emplace(AsciiLowered(path_.filename().string()), path_.filename().string());
}

AnswerFile::~AnswerFile() {
    Close();
    if (!kept_) {
        unlink(writing_.c_str());
        given_.erase(AsciiLowered(path_.filename().string()));
    }
}

void AnswerFile::Close() {
    if (fd_ < 0) {
        return;
    }
    results_.reset();
    out_.reset();
    close(fd_);
    fd_ = -1;
}

std::string AnswerFile::Keep() {
    out_->Flush();
    std::string problem;
    if (out_->WriteError() != 0) {
        problem = "could not be written whole";
    }
    results_.reset();
    out_.reset();
    if (close(fd_) != 0 && problem.empty()) {
        problem = "could not be written whole: " + Reason(errno);
    }
    fd_ = -1;
    if (problem.empty() && rename(writing_.c_str(), path_.c_str()) != 0) {
        problem = "could not be named: " + Reason(errno);
    }
    kept_ = problem.empty();
    return problem.empty() ? problem : path_.string() + " " + problem;
}

AnswerFolder::AnswerFolder(std::filesystem::path folder, Format format, const CodePage& codePage)
    : folder_(std::move(folder)), format_(format), codePage_(codePage) {}

std::string AnswerFolder::Make() const {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) {
        return "--output-dir " + folder_.string() + ": " + error.message();
    }
    if (!std::filesystem::is_directory(folder_, error)) {
        return "--output-dir " + folder_.string() + ": not a folder";
    }
    return {};
}

std::string AnswerFolder::DataSetName(std::string_view path, const CodePage& codePage) {
    std::size_t start = 0;
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t size = codePage.CharacterSize(path, at);
        at += size;
        if (size == 1 && (path[at - 1] == '\\' || path[at - 1] == '/' || path[at - 1] == ':')) {
            start = at;
        }
    }
    std::string_view name = path.substr(start);
    constexpr std::string_view extension = ".sas7bdat";
    if (name.size() > extension.size() && AsciiLowered(name.substr(name.size() - extension.size())) == extension) {
        name.remove_suffix(extension.size());
    }
    return std::string(name);
}

AnswerFolder::Opened AnswerFolder::Open(std::string_view dataSetPath) {
    Opened opened;
    const std::string name = DataSetName(dataSetPath, codePage_);
    std::string file = name + Extension(format_);
    for (int number = 2; given_.count(AsciiLowered(file)) != 0; ++number) {
        file = name + "-" + std::to_string(number) + Extension(format_);
    }
    if (file != name + Extension(format_)) {
        opened.taken = given_.at(AsciiLowered(name + Extension(format_)));
    }
    const std::filesystem::path path = folder_ / file;
    std::filesystem::path writing = folder_ / ("." + file + "." + std::to_string(getpid()) + ".part");
    const int fd = open(writing.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        opened.problem = writing.string() + " could not be made: " + Reason(errno);
        return opened;
    }
    opened.file = std::make_unique<AnswerFile>(fd, std::move(writing), path, format_, codePage_, given_);
    return opened;
}

}  // namespace minikernel
