// Beside a failure message a person sees the path the call asked for, a hint
// where it shows a common mistake, and what the program said of the failure.
#include <gtest/gtest.h>

#include <filesystem>

#include "kernel_calls.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace veldrin::testing {
namespace {

// Provides a folder with a whole data set, one broken off in the middle, and a file of another
// type, so that a test can make a call fail for one chosen reason. Tests name the files by adding
// to Host() or Literal().
class ScratchData {
  public:
    ScratchData() {
        RunProgram(VELDRIN_SASGEN, {"--bench", "100", (folder_.path() / "good.sas7bdat").string()});
        RunProgram(VELDRIN_SASGEN, {"--bench", "5000", (folder_.path() / "half.sas7bdat").string()});
        // Half the bytes are gone, so the data stops before its declared end; the last test
        // expects the program to say that the rows end. Both file_size and resize_file throw if
        // the generator left no file, so a broken setup cannot pass unnoticed.
        std::filesystem::resize_file(folder_.path() / "half.sas7bdat",
                                     std::filesystem::file_size(folder_.path() / "half.sas7bdat") / 2);
        // The file has to exist, so that a call on it fails for its type and not because it is
        // absent.
        RunProgram("/usr/bin/touch", {(folder_.path() / "x.csv").string()});
    }
    // The folder as the host names it, and as a string literal of a Windows path names it.
    std::string Host() const { return folder_.path().string(); }
    // The quotes around the kernel string are cut off, which lets a test append a file name inside
    // the same literal. The backslashes in the result are already doubled, so an addition must
    // bring its own doubled one.
    std::string Literal() const {
        const std::string quoted = KernelStringOf(WindowsPathOf(folder_.path()));
        return quoted.substr(1, quoted.size() - 2);
    }

  private:
    ScratchFolder folder_;
};

TEST(MinikernelFailureNotes, NameThePathAndHintAtTheMistake) {
    const ScratchData data;
    const std::string literal = data.Literal();
    // literal with single backslashes, as a person forgets to double them: \t of \tmp is a tab.
    std::string single = literal;
    // Drops one backslash of each pair and searches on from the character after the one that
    // stays, so Z:\\tmp\\a becomes Z:\tmp\a.
    for (std::size_t at = single.find("\\\\"); at != std::string::npos; at = single.find("\\\\", at + 1)) {
        single.erase(at, 1);
    }
    const struct {
        std::string typed;  // inside Veldrin["..."]
        std::string message;
        // Given with its quotes. The last case needs a scratch folder under /tmp: the 7 characters
        // of Z:\\tmp are replaced by Z:\tmp, since the kernel reads \t as a tab and the note
        // writes that tab as \t again. The rest of the path keeps its doubled backslashes.
        std::string path;  // as the note shows it
        std::string hint;  // empty: none
    } cases[] = {
        {literal + "\\\\nothere.sas7bdat", "Veldrin::fileDNE: The file specified does not exist.",
         "\"" + literal + "\\\\nothere.sas7bdat\"", ""},
        {literal + "\\\\x.csv", "Veldrin::unrecognizedFileType: Unrecognized file type.",
         "\"" + literal + "\\\\x.csv\"", ""},
        {data.Host() + "/good.sas7bdat", "Veldrin::unableToParsePath: Unable to parse file path.",
         "\"" + data.Host() + "/good.sas7bdat\"",
         "host paths are named from the drive Z: (the host's /), with backslashes doubled in a string: \"" + literal +
             "\\\\good.sas7bdat\""},
        {"Z:" + data.Host() + "/good.sas7bdat", "Veldrin::unableToParsePath: Unable to parse file path.",
         "\"Z:" + data.Host() + "/good.sas7bdat\"",
         "the separators are backslashes, doubled in a string: \"" + literal + "\\\\good.sas7bdat\""},
        {single + "\\good.sas7bdat", "Veldrin::fileDNE: The file specified does not exist.",
         "\"Z:\\tmp" + literal.substr(7) + "\\\\good.sas7bdat\"",
         "a single backslash before t, n, r, b or f makes a control character; with each backslash doubled: \"" +
             literal + "\\\\good.sas7bdat\""},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunWithVeldrin({"-e", "Veldrin[\"" + c.typed + "\"]"});
        EXPECT_EQ(run.exitCode, 3) << run.err;
        std::string expected = c.message + "\n  path: " + c.path + "\n";
        if (!c.hint.empty()) {
            expected += "  hint: " + c.hint + "\n";
        }
        // The whole of standard error is compared, so a hint where none is expected fails as well
        // as a wrong one.
        EXPECT_EQ(run.err, expected) << c.typed;
    }
}

TEST(MinikernelFailureNotes, HintAtANameAloneADriveNotMappedAndAFolder) {
    const ScratchFolder scratch;
    RunProgram(VELDRIN_SASGEN, {"--bench", "10", (scratch.path() / "good.sas7bdat").string()});
    // The name ends like a data set's, so that being a folder is the one thing wrong with it.
    std::filesystem::create_directory(scratch.path() / "old.sas7bdat");
    SessionSettings settings;
    settings.program = VeldrinPath();
    // Cases such as good.sas7bdat and .\\old.sas7bdat name no folder of their own, so they depend
    // on the one the session runs in.
    settings.folder = scratch.path();
    const struct {
        // An empty VELDRIN_DRIVES leaves Z: as the one drive; d=folder adds D: to it, whatever the
        // case of the letter.
        std::vector<std::string> environment;
        std::string typed;  // inside Veldrin["..."]
        // Empty where the call succeeds: d:\\good.sas7bdat finds the file through the mapped
        // drive.
        std::string notes;  // the message and its notes, up to the provider's description
    } cases[] = {
        {{},
         "good.sas7bdat",
         "Veldrin::unableToParsePath: Unable to parse file path.\n  path: \"good.sas7bdat\"\n"
         "  hint: the path needs a backslash; for a file in the current folder: \".\\\\good.sas7bdat\"\n"},
        {{"VELDRIN_DRIVES="},
         "C:\\\\data\\\\good.sas7bdat",
         "Veldrin::fileDNE: The file specified does not exist.\n  path: \"C:\\\\data\\\\good.sas7bdat\"\n"
         "  hint: the drive C: is not mapped (only Z:); VELDRIN_DRIVES=\"C=/host/folder\" maps it, see "
         "docs/paths.md\n"},
        {{"VELDRIN_DRIVES=d=" + scratch.path().string()},
         "c:\\\\good.sas7bdat",
         "Veldrin::fileDNE: The file specified does not exist.\n  path: \"c:\\\\good.sas7bdat\"\n"
         "  hint: the drive C: is not mapped (only D:, Z:); VELDRIN_DRIVES=\"C=/host/folder\" maps it, see "
         "docs/paths.md\n"},
        {{"VELDRIN_DRIVES=d=" + scratch.path().string()}, "d:\\\\good.sas7bdat", ""},
        // A host path named again through the drive map, which here puts it on D:.
        {{"VELDRIN_DRIVES=d=" + scratch.path().string()},
         scratch.path().string() + "/good.sas7bdat",
         "Veldrin::fileDNE: The file specified does not exist.\n  path: \"" + scratch.path().string() +
             "/good.sas7bdat\"\n  hint: host paths are named from the drive D: (the host's " + scratch.path().string() +
             "), with backslashes doubled in a string: \"D:\\\\good.sas7bdat\"\n"},
        {{},
         ".\\\\old.sas7bdat",
         "Veldrin::unableToOpenSASDS: Unable to open SAS data set.\n  path: \".\\\\old.sas7bdat\"\n"
         "  hint: the path names a folder; a data set is a file\n"},
    };
    for (const auto& c : cases) {
        settings.environment = c.environment;
        const ProgramRun run = RunCalls(settings, {"Veldrin[\"" + c.typed + "\"]"});
        EXPECT_EQ(run.exitCode, c.notes.empty() ? 0 : 3) << run.err;
        // What follows the notes is the provider's own text and is left open. For the case without
        // notes this compares two empty strings, so there the exit status alone decides.
        EXPECT_EQ(run.err.substr(0, c.notes.size()), c.notes) << c.typed;
        if (!c.notes.empty()) {
            // The search starts behind the expected notes, so it finds a second hint, or one in a
            // case that expects none.
            EXPECT_EQ(run.err.find("hint:", c.notes.size()), std::string::npos) << run.err;
        }
    }
    // Over TCPIP the program runs under Wine, whose drives are not this host's.
    settings.environment = {"VELDRIN_DRIVES="};
    settings.options = {"--linkprotocol", "TCPIP"};
    // The same call with the same empty drive map got a hint about C: above; here the full
    // comparison shows that the message and the path come without one.
    const ProgramRun wine = RunCalls(settings, {"Veldrin[\"C:\\\\data\\\\good.sas7bdat\"]"});
    EXPECT_EQ(wine.exitCode, 3) << wine.err;
    EXPECT_EQ(wine.err,
              "Veldrin::fileDNE: The file specified does not exist.\n  path: \"C:\\\\data\\\\good.sas7bdat\"\n");
}

TEST(MinikernelFailureNotes, ShowWhatTheProgramSaidOfTheFailure) {
    const ScratchData data;
    const ProgramRun run = RunWithVeldrin({"-e", "Veldrin[\"" + data.Literal() + "\\\\half.sas7bdat\"]"});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    // The program's words follow the message directly, with no path line between them, as they
    // name the file themselves. Whatever it adds after "the rows end" is not checked.
    const std::string message =
        "Veldrin::unableToOpenSASDS: Unable to open SAS data set.\n  half.sas7bdat: the rows end";
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
}

}  // namespace
}  // namespace veldrin::testing
