#include "run_link.h"

#include "answer_calls.h"
#include "install_definitions.h"
#include "link_callbacks.h"
#include "link_state.h"
#include "refuse_front_end_role.h"
#include "window_title.h"

namespace {

MLENV environment = nullptr;
// Empty until the first run fills them with the defaults; no other code sets them.
MLYieldFunctionObject yieldFunctionSetting = nullptr;
MLMessageHandlerObject messageHandlerSetting = nullptr;

// Install, then serve until serving ends; refused resume requests go on serving.
void ServeLink(MLINK link) {
    if (!InstallDefinitions(link)) {
        return;
    }
    while (AnswerCalls(link) == RESUMEPKT) {
        if (RefuseFrontEndRole(link) != 1) {
            return;
        }
    }
}

}  // namespace

int RunLink(char** argumentsBegin, char** argumentsEnd) {
    if (environment == nullptr) {
        environment = MLInitialize(nullptr);
        if (environment == nullptr) {
            return quitRequested ? 0 : 1;
        }
    }
    if (yieldFunctionSetting == nullptr) {
        yieldFunctionSetting = PumpOneMessage;
    }
    if (messageHandlerSetting == nullptr) {
        messageHandlerSetting = HandleLinkMessage;
    }

    int error = MLEOK;
    const int count = static_cast<int>(argumentsEnd - argumentsBegin);
    MLINK link = MLOpenArgcArgv(environment, count, argumentsBegin, &error);
    if (link == nullptr) {
        MLAlert(environment, MLErrorString(environment, error));
    } else {
        bool titled = true;
        if (statusWindow != nullptr) {
            titled = AddLinkNameToTitle(statusWindow, link) != 0;
        }
        if (titled) {
            if (programInstance != nullptr) {
                if (yieldFunctionSetting != nullptr) {
                    MLSetYieldFunction(link, yieldFunctionSetting);
                }
                if (messageHandlerSetting != nullptr) {
                    MLSetMessageHandler(link, messageHandlerSetting);
                }
            }
            ServeLink(link);
        }
        MLClose(link);
    }

    MLDeinitialize(environment);
    environment = nullptr;
    return quitRequested ? 0 : 1;
}
