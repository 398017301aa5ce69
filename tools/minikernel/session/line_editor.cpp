#include "session/line_editor.h"

#include <histedit.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <string_view>

#include "session/ctrl_c.h"

namespace minikernel {
namespace {

constexpr int historySize = 1000;

// The character set of LC_CTYPE in the environment, for the editor alone:
// the rest of the process keeps the C locale. The C locale's is ASCII, where
// the ANSI code page takes UTF-8, so the editor does too.
locale_t TerminalLocale() {
    locale_t chosen = newlocale(LC_CTYPE_MASK, "", nullptr);
    if (chosen != nullptr && std::string_view(nl_langinfo_l(CODESET, chosen)) != "ANSI_X3.4-1968") {
        return chosen;
    }
    if (chosen != nullptr) {
        freelocale(chosen);
    }
    return newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
}

// libedit reads and writes characters through the thread's locale.
class LocaleInUse {
  public:
    explicit LocaleInUse(locale_t locale) : previous_(locale != nullptr ? uselocale(locale) : nullptr) {}
    ~LocaleInUse() {
        if (previous_ != nullptr) {
            uselocale(previous_);
        }
    }
    LocaleInUse(const LocaleInUse&) = delete;
    LocaleInUse& operator=(const LocaleInUse&) = delete;

  private:
    locale_t previous_;
};

// Under the editor's locale. A character that has no encoding there is left out.
std::string Narrow(std::wstring_view wide) {
    std::string text;
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (const wchar_t character : wide) {
        const std::size_t used = std::wcrtomb(bytes, character, &state);
        if (used != static_cast<std::size_t>(-1)) {
            text.append(bytes, used);
        }
    }
    return text;
}

// Under the editor's locale; nullopt when text is not in its character set.
std::optional<std::wstring> Widen(std::string_view text) {
    std::wstring wide;
    std::mbstate_t state{};
    for (std::size_t at = 0; at < text.size();) {
        wchar_t character = 0;
        const std::size_t used = std::mbrtowc(&character, text.data() + at, text.size() - at, &state);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) || used == 0) {
            return std::nullopt;
        }
        wide += character;
        at += used;
    }
    return wide;
}

}  // namespace

LineEditor::LineEditor(std::FILE* in, std::FILE* out, HistoryFile history)
    : locale_(TerminalLocale()), file_(std::move(history)), out_(out), in_(fileno(in)) {
    const LocaleInUse inUse(locale_);
    editor_ = el_init("minikernel", in, out, stderr);
    history_ = history_winit();
    HistEventW event;
    history_w(history_, &event, H_SETSIZE, historySize);
    history_w(history_, &event, H_SETUNIQUE, 1);
    for (const std::string& line : file_.Load(historySize)) {
        if (const std::optional<std::wstring> wide = Widen(line)) {
            history_w(history_, &event, H_ENTER, wide->c_str());
        }
    }
    el_wset(editor_, EL_CLIENTDATA, this);
    el_wset(editor_, EL_PROMPT, &LineEditor::Prompt);
    el_wset(editor_, EL_EDITOR, L"emacs");
    el_wset(editor_, EL_HIST, history_w, history_);
    // Ctrl-C is the kernel's: editline must not take it over.
    el_wset(editor_, EL_SIGNAL, 0);
    el_wset(editor_, EL_GETCFN, &LineEditor::ReadKey);
    el_source(editor_, nullptr);
}

LineEditor::~LineEditor() {
    const LocaleInUse inUse(locale_);
    el_end(editor_);
    history_wend(history_);
    if (locale_ != nullptr) {
        freelocale(locale_);
    }
}

wchar_t* LineEditor::Prompt(editline* editor) {
    void* data = nullptr;
    el_wget(editor, EL_CLIENTDATA, &data);
    return static_cast<LineEditor*>(data)->prompt_.data();
}

// editline shows the prompt before the terminal leaves its line mode, and a
// Ctrl-C typed in between arrives before any read could be interrupted: so
// a key is waited for together with the word of a press. The key's bytes
// are gathered into one character here, in the editor's locale.
int LineEditor::ReadKey(editline* editor, wchar_t* key) {
    void* data = nullptr;
    el_wget(editor, EL_CLIENTDATA, &data);
    LineEditor& self = *static_cast<LineEditor*>(data);
    for (;;) {
        pollfd waits[2] = {{self.in_, POLLIN, 0}, {ctrl_c::PromptInterruptDescriptor(), POLLIN, 0}};
        if (poll(waits, waits[1].fd >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if ((waits[1].revents & POLLIN) != 0) {
            self.keyState_ = {};
            errno = EINTR;
            return -1;
        }
        char byte = 0;
        const ssize_t got = ::read(self.in_, &byte, 1);
        if (got == 0) {
            return 0;
        }
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return -1;
        }
        const std::size_t used = std::mbrtowc(key, &byte, 1, &self.keyState_);
        if (used == static_cast<std::size_t>(-2)) {
            continue;
        }
        if (used == static_cast<std::size_t>(-1)) {
            // A byte that is no character here is dropped, as editline drops it.
            self.keyState_ = {};
            continue;
        }
        return 1;
    }
}

void LineEditor::Remember(const std::wstring& line) {
    if (line.find_first_not_of(L" \t") == std::wstring::npos) {
        return;
    }
    HistEventW event;
    history_w(history_, &event, H_ENTER, line.c_str());
    file_.Append(Narrow(line));
}

std::optional<std::string> LineEditor::ReadLine(const std::string& prompt) {
    const LocaleInUse inUse(locale_);
    prompt_ = Widen(prompt).value_or(L"> ");
    for (;;) {
        // The terminal may have been resized since the last line.
        el_resize(editor_);
        int count = 0;
        ctrl_c::EnterPrompt();
        const wchar_t* line = el_wgets(editor_, &count);
        const int error = errno;
        ctrl_c::LeavePrompt();
        if (line == nullptr) {
            if (count < 0 && error == EINTR && ctrl_c::TakePromptInterrupt()) {
                el_reset(editor_);
                std::fputs("\n", out_);
                std::fflush(out_);
                continue;
            }
            return std::nullopt;
        }
        std::wstring text(line, static_cast<std::size_t>(count));
        while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) {
            text.pop_back();
        }
        Remember(text);
        return Narrow(text);
    }
}

}  // namespace minikernel
