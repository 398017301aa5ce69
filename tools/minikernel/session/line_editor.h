// Lines typed at a terminal, with a kernel's prompts, editing and history
// (libedit: emacs keys by default, ~/.editrc for others). Characters are
// edited whole in the terminal's character set, which the locale names.
#pragma once

#include <locale.h>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>

#include "session/history_file.h"

struct editline;
struct historyW;

namespace minikernel {

class LineEditor {
  public:
    // in is the terminal typed at; prompts and editing show on out. The
    // history starts with the lines of earlier sessions and keeps this one's.
    LineEditor(std::FILE* in, std::FILE* out, HistoryFile history);
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // The next line, without its line end, in the terminal's character set;
    // nullopt at the end of input (Ctrl-D). A Ctrl-C drops the line being
    // typed and prompts again.
    std::optional<std::string> ReadLine(const std::string& prompt);

  private:
    static wchar_t* Prompt(editline* editor);
    static int ReadKey(editline* editor, wchar_t* key);
    void Remember(const std::wstring& line);

    locale_t locale_;
    editline* editor_ = nullptr;
    historyW* history_ = nullptr;
    HistoryFile file_;
    std::FILE* out_;
    int in_;
    std::mbstate_t keyState_{};
    std::wstring prompt_;
};

}  // namespace minikernel
