// Lines typed at a terminal, with a kernel's prompts, editing and history
// (libedit: emacs keys by default, ~/.editrc for others).
#pragma once

#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>

struct editline;
struct history;

namespace minikernel {

class LineEditor {
  public:
    // in is the terminal typed at; prompts and editing show on out.
    LineEditor(std::FILE* in, std::FILE* out);
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // The next line, without its line end; nullopt at the end of input
    // (Ctrl-D). A Ctrl-C drops the line being typed and prompts again.
    std::optional<std::string> ReadLine(const std::string& prompt);

  private:
    static char* Prompt(editline* editor);
    static int ReadKey(editline* editor, wchar_t* key);

    editline* editor_;
    history* history_;
    std::FILE* out_;
    int in_;
    std::mbstate_t keyState_{};
    std::string prompt_;
};

}  // namespace minikernel
