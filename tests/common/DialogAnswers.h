// Answers the program's message and input boxes in tests and keeps what they showed.
#pragma once

#include "foundation/Dialogs.h"

#include <QStringList>

// Every message box gets Answer; its text is kept.
struct TBoxAnswers {
    QStringList texts;
    int answer = mrYes;
    TMessageDlgHandlerScope scope{[this](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
        texts << Msg;
        return answer;
    }};
};

// The input box: Typed is entered, then OK (or Abbrechen when Ok is false);
// the caption, the prompt and the text it showed are kept.
struct TInputAnswer {
    bool ok = true;
    QString typed;
    QString caption{}, prompt{}, shown{};
    TInputQueryHandlerScope scope{[this](const QString &Caption, const QString &Prompt, QString &Value) {
        caption = Caption;
        prompt = Prompt;
        shown = Value;
        Value = typed;
        return ok;
    }};
};
