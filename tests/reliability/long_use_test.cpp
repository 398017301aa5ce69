// Many calls in one program over good and failing data sets: nothing of a
// call outlives it, open files do not grow, memory stays flat.
// VELDRIN_LONG_USE_CALLS sets the number of calls (bench/long-use: 10000).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "call_session.h"
#include "child_process.h"
#include "corpus.h"
#include "damage.h"
#include "file_contents.h"
#include "scratch_folder.h"

namespace veldrin::testing {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the sanitizer's quarantine makes resident memory grow by design
#else
constexpr bool kSanitized = false;
#endif

// An unset variable and an empty one both mean 2000 calls; other text is read as a decimal number.
unsigned Calls() {
    const char* value = std::getenv("VELDRIN_LONG_USE_CALLS");
    return value != nullptr && *value != '\0' ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : 2000;
}

// The file is read afresh on each call, so this can be polled while the child is still writing.
// The search resumes one character after a match, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t Count(const fs::path& file, const std::string& needle) {
    const std::string text = ReadFileText(file);
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// What was measured of the program at two moments of a session. -1 stands for a figure not taken,
// as when the session breaks off before its first batch is answered.
struct Figures {
    long residentAfterFirstThousand = -1;
    long residentAtEnd = -1;
    int filesAfterFirstBatch = -1;
    int filesAtEnd = -1;
};

// Runs `calls` of the cycle in one program, fed in batches through a FIFO.
Figures RunLongSession(const ScratchFolder& dir, const std::string& program, const std::vector<std::string>& cycle,
                       unsigned calls) {
    // The calls go in through a FIFO so that the test can pause after each batch and measure the
    // program while it is idle but alive.
    const fs::path fifo = dir.path() / "in";
    const fs::path out = dir.path() / "out", err = dir.path() / "err";
    mkfifo(fifo.c_str(), 0600);
    // Held open while the child opens its end, so that neither open blocks.
    const int holder = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ChildProcess kernel({veldrin::testing::MinikernelPath(), "--format", "none", "--", program}, {}, out, err, fifo);
    // From here this descriptor keeps the FIFO open for writing, and the holder can go. Both are
    // close-on-exec: a write end inherited by the child would keep it from ever seeing the end of
    // its input.
    const int feed = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ::close(holder);
    Figures figures;
    pid_t veldrin = -1;
    const unsigned batch = 250;
    for (unsigned done = 0; done < calls;) {
        std::string lines;
        const unsigned n = std::min(batch, calls - done);
        // The index runs on across batches instead of starting again at 0. With a cycle of 14, the
        // first call of the second batch is entry 250 % 14 = 12, so the whole cycle gets its turn
        // even when a batch does not divide by it.
        for (unsigned i = 0; i < n; ++i) lines += cycle[(done + i) % cycle.size()] + "\n";
        // This message goes to the error output once the calls before it are done, and so marks
        // the batch as answered.
        lines += "Message[Mark::batch]\n";
        done += n;
        EXPECT_EQ(::write(feed, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        // Rounds up, because the last batch may be short. After 2100 calls it gives (2100 + 249) /
        // 250 = 9, which is eight full batches and one of 100. Count sees the marks of all batches
        // so far, so the total is what to wait for.
        const std::size_t batches = (done + batch - 1) / batch;
        if (!WaitUntil(600, [&] { return Count(err, "Mark::batch:") >= batches; })) {
            ADD_FAILURE() << "no answer to the calls up to " << done;
            break;
        }
        // The program is looked up once, after the first answers prove it is running. It is the
        // kernel's child, and its own files and memory are measured, not the kernel's. The files
        // open at this point are the baseline.
        if (veldrin < 0) {
            const auto children = ChildrenOf(kernel.Pid());
            if (children.size() != 1) {
                ADD_FAILURE() << "minikernel runs " << children.size() << " programs";
                break;
            }
            veldrin = children.front();
            figures.filesAfterFirstBatch = OpenFileCount(veldrin);
        }
        // Overwritten after 250, 500, 750 and 1000 calls, then left alone. Start-up and the first
        // use of each call thus count towards the baseline and not as growth.
        if (done <= 1000 || figures.residentAfterFirstThousand < 0)
            figures.residentAfterFirstThousand = ResidentKiB(veldrin);
        // Taken after each batch, so a session that breaks off still reports its last known state.
        figures.residentAtEnd = ResidentKiB(veldrin);
        figures.filesAtEnd = OpenFileCount(veldrin);
    }
    ::close(feed);
    // Closing the feed gave the kernel the end of its input, which is what lets it finish. Waiting
    // before that would run into the time limit.
    const auto code = kernel.Wait(60);
    // 3: the cycles hold calls that answer $Failed.
    EXPECT_TRUE(code == std::optional<int>(0) || code == std::optional<int>(3)) << code.value_or(-1);
    EXPECT_EQ(Count(err, "outlived the call"), 0u) << "objects or strings of a call outlived it";
    EXPECT_EQ(Count(err, "Sanitizer"), 0u);
    return figures;
}

// Open files must match exactly, while resident memory may grow by less than 1024 KiB: from 20000
// KiB, 21023 passes and 21024 fails. The figures are printed first, so they can be read even when
// a check fails.
void ExpectFlat(const Figures& f, unsigned calls, const char* what) {
    std::cout << what << ": " << calls << " calls; resident " << f.residentAfterFirstThousand << " KiB after the first "
              << std::min(calls, 1000u) << ", " << f.residentAtEnd << " KiB at the end; open files "
              << f.filesAfterFirstBatch << " then " << f.filesAtEnd << "\n";
    EXPECT_EQ(f.filesAtEnd, f.filesAfterFirstBatch) << "open files grew";
    if (!kSanitized) {
        EXPECT_LT(f.residentAtEnd - f.residentAfterFirstThousand, 1024) << "memory grew";
    }
}

TEST(LongUse, LongRunOfFixtureTablesLeavesNoObjectsFilesOrMemoryBehind) {
    ScratchFolder dir;
    // All the files hold the same single zero byte; only their paths tell them apart.
    const std::vector<std::uint8_t> any = {0};
    fs::create_directory(dir.path() / "refuse");
    std::vector<std::string> paths;
    for (const char* table : {"values", "shortcount", "longcount", "unknowncount", "norows", "nocolumns", "broken",
                              "escape", "datasource", "missingtable"}) {
        paths.push_back(dir.Write(std::string(table) + ".sas7bdat", any));
    }
    paths.push_back(dir.Write("refuse/values.sas7bdat", any));   // the connection fails
    paths.push_back((dir.path() / "absent.sas7bdat").string());  // fileDNE
    paths.push_back(dir.Write("values.txt", any));               // unrecognizedFileType
    std::vector<std::string> cycle = ImportsOf(paths);
    // Added as a finished call, since this name is to reach the program without a folder in front.
    cycle.push_back("Veldrin[\"nobackslash.sas7bdat\"]");
    const unsigned calls = Calls();
    ExpectFlat(RunLongSession(dir, FixturesPath(), cycle, calls), calls, "veldrin-fixtures");
}

TEST(LongUse, LongRunOfCorpusFilesKeepsOpenFilesAndMemoryFlat) {
    const auto corpus = CorpusDataSets();
    if (corpus.empty()) GTEST_SKIP() << "no corpus in " << CorpusFolder();
    ScratchFolder dir;
    std::vector<std::string> paths;
    // Takes every ninth data set, which spreads the sample over the sorted corpus: of 30 files,
    // numbers 0, 9, 18 and 27.
    for (std::size_t i = 0; i < corpus.size(); i += 9) paths.push_back(corpus[i].string());
    const auto original = ReadFileBytes(corpus.front());
    // Seven variants of one good file, written to the scratch folder so that the corpus stays as
    // it is.
    for (unsigned n = 0; n < 7; ++n)
        paths.push_back(dir.Write("damaged" + std::to_string(n) + ".sas7bdat", Damage(original, n, 7).bytes));
    paths.push_back((dir.path() / "absent.sas7bdat").string());
    const unsigned calls = Calls() / 2;
    ExpectFlat(RunLongSession(dir, veldrin::testing::VeldrinPath(), ImportsOf(paths), calls), calls, "veldrin");
}

}  // namespace
}  // namespace veldrin::testing
