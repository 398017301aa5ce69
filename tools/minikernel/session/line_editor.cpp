#include "session/line_editor.h"

#include <histedit.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>

#include "session/ctrl_c.h"

namespace minikernel {
namespace {

constexpr int historySize = 1000;

}  // namespace

LineEditor::LineEditor(std::FILE* in, std::FILE* out)
    : editor_(el_init("minikernel", in, out, stderr)), history_(history_init()), out_(out), in_(fileno(in)) {
    HistEvent event;
    history(history_, &event, H_SETSIZE, historySize);
    history(history_, &event, H_SETUNIQUE, 1);
    el_set(editor_, EL_CLIENTDATA, this);
    el_set(editor_, EL_PROMPT, &LineEditor::Prompt);
    el_set(editor_, EL_EDITOR, "emacs");
    el_set(editor_, EL_HIST, history, history_);
    // Ctrl-C is the kernel's: editline must not take it over.
    el_set(editor_, EL_SIGNAL, 0);
    el_set(editor_, EL_GETCFN, &LineEditor::ReadKey);
    el_source(editor_, nullptr);
}

LineEditor::~LineEditor() {
    el_end(editor_);
    history_end(history_);
}

char* LineEditor::Prompt(editline* editor) {
    void* data = nullptr;
    el_get(editor, EL_CLIENTDATA, &data);
    return static_cast<LineEditor*>(data)->prompt_.data();
}

// editline shows the prompt before the terminal leaves its line mode, and a
// Ctrl-C typed in between arrives before any read could be interrupted: so
// a key is waited for together with the word of a press.
int LineEditor::ReadKey(editline* editor, wchar_t* key) {
    void* data = nullptr;
    el_get(editor, EL_CLIENTDATA, &data);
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

std::optional<std::string> LineEditor::ReadLine(const std::string& prompt) {
    prompt_ = prompt;
    for (;;) {
        // The terminal may have been resized since the last line.
        el_resize(editor_);
        int count = 0;
        ctrl_c::EnterPrompt();
        const char* line = el_gets(editor_, &count);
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
        std::string text(line, static_cast<std::size_t>(count));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        if (text.find_first_not_of(" \t") != std::string::npos) {
            HistEvent event;
            history(history_, &event, H_ENTER, text.c_str());
        }
        return text;
    }
}

}  // namespace minikernel
