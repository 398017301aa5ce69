// Results that a Ctrl-C stops while they print. During a call the answer
// being read takes the press itself, as an abort of the call.
#pragma once

#include "printers/result_format.h"
#include "session/ctrl_c.h"

namespace minikernel {

// Thrown from the printing of a result that a press stopped.
struct PrintingStopped {};

class StoppableResults final : public ResultFormat {
  public:
    explicit StoppableResults(ResultFormat& results) : results_(results) {}

    void BeginResult() override { results_.BeginResult(); }
    void EndResult() override {
        results_.EndResult();
        failed_ = results_.Failed();
    }
    void PartEnded() override { results_.PartEnded(); }
    CutResult AbandonResult() override { return results_.AbandonResult(); }
    ResultFormat& ForCallAnswer() override { return results_.ForCallAnswer(); }

    void Function(std::size_t count) override {
        StopWhenPressed();
        results_.Function(count);
    }
    void Symbol(std::string_view name) override {
        StopWhenPressed();
        results_.Symbol(name);
    }
    void String(std::string_view text) override {
        StopWhenPressed();
        results_.String(text);
    }
    void Integer(int64_t value) override {
        StopWhenPressed();
        results_.Integer(value);
    }
    void Real(double value) override {
        StopWhenPressed();
        results_.Real(value);
    }

  private:
    static void StopWhenPressed() {
        if (ctrl_c::Presses() > 0 && !ctrl_c::InCall()) {
            throw PrintingStopped{};
        }
    }

    ResultFormat& results_;
};

}  // namespace minikernel
