// Veldrin[path] through the real program: each failure code with its one
// message and one $Failed, and the paths that must still be read.
#include <gtest/gtest.h>

#include <fstream>

#include "kernel_calls.h"
#include "scratch_folder.h"

namespace veldrin::testing {
namespace {

namespace fs = std::filesystem;

// An unknown tag gives an empty line. No collected message can equal it, since those start with
// "Veldrin::", so a misspelt tag in a case fails the test.
const char* MessageLineOf(const std::string& tag) {
    static const std::pair<const char*, const char*> texts[] = {
        {"fileDNE", "Veldrin::fileDNE: The file specified does not exist."},
        {"unableToConnect", "Veldrin::unableToConnect: Unable to connect to SAS Integration Technologies."},
        {"unrecognizedFileType", "Veldrin::unrecognizedFileType: Unrecognized file type."},
        {"unableToParsePath", "Veldrin::unableToParsePath: Unable to parse file path."},
        {"unableToOpenSASDS", "Veldrin::unableToOpenSASDS: Unable to open SAS data set."},
        {"unableToImportSASDS", "Veldrin::unableToImportSASDS: Unable to import SAS data set."},
    };
    for (const auto& [name, line] : texts) {
        if (tag == name) {
            return line;
        }
    }
    return "";
}

struct PathCase {
    const char* what;
    // A path to be quoted and escaped by VeldrinCallOf, or, after a leading '!', a complete call
    // expression that is sent as it stands.
    std::string path;
    // The message tag, or empty when the call must answer the data set.
    std::string tag;
};

// Runs every case in one program: each call gets its own answer, and the
// messages come in the order of the failing calls, exactly one each.
void ExpectOutcomes(const SessionSettings& settings, const std::vector<PathCase>& cases) {
    std::vector<std::string> calls;
    std::vector<std::string> expectedMessages;
    for (const PathCase& c : cases) {
        calls.push_back(c.path.empty() || c.path[0] != '!' ? VeldrinCallOf(c.path) : c.path.substr(1));
        if (!c.tag.empty()) {
            expectedMessages.push_back(MessageLineOf(c.tag));
        }
    }
    const ProgramRun run = RunCalls(settings, calls);
    // One failing call is enough for exit code 3, however many others succeed.
    ASSERT_EQ(run.exitCode, expectedMessages.empty() ? 0 : 3) << run.err;
    const std::vector<std::string> results = ResultLines(run.out);
    // Answers are matched to cases by index, so the counts have to agree before the loop reads
    // them.
    ASSERT_EQ(results.size(), cases.size()) << run.out;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].tag.empty()) {
            // Only the start of the answer is compared, the first two column names of the example
            // data set; its rows are not checked here.
            EXPECT_TRUE(results[i].starts_with("{{\"MAKE\", \"MODEL\"")) << cases[i].what << ": " << results[i];
        } else {
            EXPECT_EQ(results[i], "$Failed") << cases[i].what;
        }
    }
    // The results above show which calls failed, and this list shows why and in what order.
    // Comparing it whole finds a missing, repeated or misplaced message.
    EXPECT_EQ(LinesStartingWith(run.err, "Veldrin::"), expectedMessages) << run.err;
}

// Each test gets a fresh folder that can be named in three ways: in full on drive Z:, as the root
// of drive C:, and relatively, because it is also the program's current directory.
class FailurePaths : public ::testing::Test {
  protected:
    void SetUp() override {
        const fs::path root = scratch_.path();
        fs::copy_file(ExampleDataSet(), root / "cars.sas7bdat");
        // This file, the bare .sas7bdat and x.txt have to exist: a missing file is answered with
        // fileDNE even when its type is wrong, which would hide the failures that come from the
        // form of the path.
        fs::copy_file(ExampleDataSet(), root / "x.sas7bdat");
        fs::copy_file(ExampleDataSet(), root / ".sas7bdat");
        std::ofstream(root / "x.txt") << "not a data set";
        std::ofstream(root / "notsas.sas7bdat") << "not a data set either";
        // A directory of this name passes as an existing path of the right type, so the failure
        // comes only when it is opened.
        fs::create_directory(root / "old.sas7bdat");
        fs::create_directory(root / "a;b");
        fs::copy_file(ExampleDataSet(), root / "a;b" / "cars.sas7bdat");
        fs::create_directory(root / "q'uo\"te");
        fs::copy_file(ExampleDataSet(), root / "q'uo\"te" / "cars.sas7bdat");
        // The first page of a data set whose rows lie on later ones.
        fs::copy_file(ExampleDataSet(), root / "cut.sas7bdat");
        fs::resize_file(root / "cut.sas7bdat", 9000);

        settings_.program = VeldrinPath();
        settings_.folder = root;
        settings_.environment = {"VELDRIN_DRIVES=C=" + root.string(), "LANG=C.UTF-8"};
    }

    // The name is appended unchanged, so folders inside it must already be separated by
    // backslashes.
    std::string Z(const std::string& name) const { return WindowsPathOf(scratch_.path()) + "\\" + name; }

    ScratchFolder scratch_;
    SessionSettings settings_;
};

TEST_F(FailurePaths, EachFailureHasItsOneMessageAndTheProgramServesOn) {
    const std::string dots(130, '.');
    std::string redundant = WindowsPathOf(scratch_.path());
    // Every turn adds "\.", which names the same folder again. From 28 characters, 121 turns reach
    // 270 and end the loop; the file then exists, and only the length of its path makes it fail.
    while (redundant.size() < 270) {
        redundant += "\\.";
    }
    // The two good data sets, one in the middle and one last, show that earlier failures leave
    // nothing behind that spoils a later call in the same program.
    ExpectOutcomes(settings_, {
                                  {"missing file", Z("nothere.sas7bdat"), "fileDNE"},
                                  {"missing file of another type", Z("cars.txt"), "fileDNE"},
                                  {"empty path", "", "fileDNE"},
                                  {"260 bytes or more", Z(std::string(260, 'a') + ".sas7bdat"), "fileDNE"},
                                  {"existing file named through 270 bytes", redundant + "\\cars.sas7bdat", "fileDNE"},
                                  {"unmapped drive", "Q:\\cars.sas7bdat", "fileDNE"},
                                  {"extension alone", ".sas7bdat", "unrecognizedFileType"},
                                  {"other type", "x.txt", "unrecognizedFileType"},
                                  {"no backslash", "x.sas7bdat", "unableToParsePath"},
                                  {"forward slashes only", "C:/x.sas7bdat", "unableToParsePath"},
                                  {"good data set between failures", Z("cars.sas7bdat"), ""},
                                  {"not a data set", Z("notsas.sas7bdat"), "unableToOpenSASDS"},
                                  {"damaged data set", Z("cut.sas7bdat"), "unableToOpenSASDS"},
                                  {"directory named like a data set", Z("old.sas7bdat"), "unableToOpenSASDS"},
                                  {"wildcard member", Z("*.sas7bdat"), "unableToOpenSASDS"},
                                  {"good data set at the end", Z("cars.sas7bdat"), ""},
                              });
}

TEST_F(FailurePaths, DirectoriesAndNamesThatStillReadTheDataSet) {
    // The file on disk has a lower-case name, so the first case needs a lookup that ignores case.
    // A semicolon separates properties in a connection string, and the quoted folder holds both
    // quote characters, so neither can simply be put around it. The last path steps into a;b and
    // back out to the scratch folder.
    ExpectOutcomes(settings_, {
                                  {"upper-case name and extension", Z("CARS.SAS7BDAT"), ""},
                                  {"drive root gives the bare drive", "C:\\cars.sas7bdat", ""},
                                  {"rooted path gives an empty directory", "\\cars.sas7bdat", ""},
                                  {"relative directory", "a;b\\cars.sas7bdat", ""},
                                  {"directory with a semicolon", Z("a;b\\cars.sas7bdat"), ""},
                                  {"directory with quotes", Z("q'uo\"te\\cars.sas7bdat"), ""},
                                  {"dot and dot-dot", Z("a;b\\..\\.\\cars.sas7bdat"), ""},
                              });
}

TEST_F(FailurePaths, TheFolderNamedIsTheFolderRead) {
    // Twins that differ by a blank or tab at an end, one holding the data set and
    // the other none: the provider must open the folder that the path names.
    const fs::path root = scratch_.path();
    // The folders that hold the data set; those in the next loop hold a plain text file of the
    // same name. Were "sp " cut to "sp", the call would open the text and fail, and were "tab\t"
    // cut to "tab", it would succeed where a failure is expected.
    for (const char* folder : {"sp ", "tab", " lead", "\tlead", "lone "}) {
        fs::create_directory(root / folder);
        fs::copy_file(ExampleDataSet(), root / folder / "x.sas7bdat");
    }
    for (const char* folder : {"sp", "tab\t", "lead"}) {
        fs::create_directory(root / folder);
        std::ofstream(root / folder / "x.sas7bdat") << "not a data set";
    }
    // The leading blank and tab are given as relative paths because only there do they stand at
    // the very start of the directory. After a Z: prefix they would lie inside it, where trimming
    // the ends could not touch them.
    ExpectOutcomes(settings_, {
                                  {"trailing blank", Z("sp \\x.sas7bdat"), ""},
                                  {"its twin without", Z("sp\\x.sas7bdat"), "unableToOpenSASDS"},
                                  {"trailing tab", Z("tab\t\\x.sas7bdat"), "unableToOpenSASDS"},
                                  {"its twin without", Z("tab\\x.sas7bdat"), ""},
                                  {"leading blank", " lead\\x.sas7bdat", ""},
                                  {"leading tab", "\tlead\\x.sas7bdat", ""},
                                  {"trailing blank, no twin", Z("lone \\x.sas7bdat"), ""},
                              });
}

TEST_F(FailurePaths, AFolderNameThatIsNoTextInTheCodePageIsNotFound) {
    // Under UTF-8 the byte 0xFF reads as U+FFFD on its way to the provider,
    // which could never open the folder the bytes name.
    fs::create_directory(scratch_.path() / "\xff");
    fs::copy_file(ExampleDataSet(), scratch_.path() / "\xff" / "x.sas7bdat");
    // The data set is really there, so fileDNE can only come from the bytes of the folder's name.
    ExpectOutcomes(settings_, {{"invalid UTF-8", Z("\xff\\x.sas7bdat"), "fileDNE"}});
}

TEST_F(FailurePaths, ShiftJisDirectoryIsNotSplitInsideItsLastCharacter) {
    // 表 is 0x95 0x5C in Shift-JIS: its second byte is a backslash's.
    const std::string hyou = "\x95\x5C";
    fs::create_directory(scratch_.path() / hyou);
    fs::copy_file(ExampleDataSet(), scratch_.path() / hyou / "cars.sas7bdat");
    // This replaces the whole list, so the mapping of drive C: is gone as well and the path below
    // has to use Z:.
    settings_.environment = {"LANG=ja_JP.SJIS"};

    // Typed as it stands: the kernel reads 0x95 0x5C as one character.
    std::string call = "!Veldrin[\"";
    // VeldrinCallOf works byte by byte and would double the 0x5C inside the character. So the call
    // is built by hand: real backslashes are doubled and the two bytes of the folder's name go in
    // untouched.
    for (const char c : WindowsPathOf(scratch_.path())) {
        call += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    call += "\\\\" + hyou + "\\\\cars.sas7bdat\"]";
    ExpectOutcomes(settings_, {{"Shift-JIS directory", call, ""}});
}

}  // namespace
}  // namespace veldrin::testing
