#include "session/line_editor.h"

#include <histedit.h>
#include <cerrno>

#include "session/ctrl_c.h"

namespace minikernel {
namespace {

constexpr int historySize = 1000;

}  // namespace

LineEditor::LineEditor(std::FILE* in, std::FILE* out)
    : editor_(el_init("minikernel", in, out, stderr)), history_(history_init()), out_(out) {
    HistEvent event;
    history(history_, &event, H_SETSIZE, historySize);
    history(history_, &event, H_SETUNIQUE, 1);
    el_set(editor_, EL_CLIENTDATA, this);
    el_set(editor_, EL_PROMPT, &LineEditor::Prompt);
    el_set(editor_, EL_EDITOR, "emacs");
    el_set(editor_, EL_HIST, history, history_);
    // Ctrl-C is the kernel's: editline must not take it over.
    el_set(editor_, EL_SIGNAL, 0);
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
