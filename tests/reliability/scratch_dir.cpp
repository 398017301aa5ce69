/*
 * Gives a test its own folder under /tmp and reads and writes whole files as bytes. The folder
 * lives exactly as long as its ScratchDir, so paths returned by Write are good only until then.
 * CorpusFiles lists the shared data sets in a fixed order.
 */
#include "scratch_dir.h"

#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace veldrin::reliability {

ScratchDir::ScratchDir() {
    std::string templ = "/tmp/veldrin-reliability-XXXXXX";
    // mkdtemp puts the chosen name into the string itself, so the path is taken from it
    // afterwards.
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("cannot make a folder under /tmp");
    path_ = templ;
}

ScratchDir::~ScratchDir() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file.string();
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::filesystem::path> CorpusFiles() {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path corpus = std::filesystem::path(VELDRIN_SHARED_DIR) / "corpus";
    std::error_code error;
    // With the error code, a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(corpus, error)) {
        if (entry.path().extension() == ".sas7bdat") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace veldrin::reliability
