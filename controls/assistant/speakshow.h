// SPDX-License-Identifier: MIT
#pragma once

// What the character shows while it speaks: its talking animation for the length of each
// utterance (then what it was doing before), and, for a Speak request, the words in a
// bubble as they are spoken, closing a moment after the end.

#include "controls/window/playersnapshot.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>

class HelpAssistent;

namespace hbctl {

class WordBubble;

class SpeakShow : public QObject {
    Q_OBJECT

public:
    // The control's; made on first use, a child of the control.
    static SpeakShow& Of(HelpAssistent* q);

    // Utterance `number` of a Speak request will say `text`.
    void Expect(int number, const QString& text);

    // How long the bubble stays after the last word.
    static constexpr int kLingerMs = 1500;

private:
    explicit SpeakShow(HelpAssistent* q);
    ~SpeakShow() override;
    void TalkBegin();
    void TalkEnd();
    void Began(int number);
    void Word(int number, int start, int length);
    void Ended(int number);
    void CloseBubble();

    HelpAssistent* q;
    QHash<int, QString> texts_; // expected utterances by number
    int current_ = 0;
    QString text_;
    qsizetype shownEnd_ = 0; // how much of text_ the bubble shows
    PlayerSnapshot before_;
    std::uint64_t talkCourse_ = 0; // the course generation the talking animation started
    bool talking_ = false;
    QPointer<WordBubble> bubble_;
    QTimer linger_;
    bool linked_ = false;
};

} // namespace hbctl
