// SPDX-License-Identifier: MIT
// Without eSpeak NG's data (ESPEAK_DATA_PATH points at an empty folder) speech is
// unavailable: the documented error, never a crash or an exit.
#include "controls/assistant/helpassistent.h"
#include "speech/engine.h"

#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

TEST(SpeechWithoutData, SpeakAndVoiceRaiseSpeechUnavailable)
{
    QWidget host;
    HelpAssistent a(&host);
    int begun = 0;
    QObject::connect(&a, &HelpAssistent::SpeechBegin, [&] { ++begun; });

    const auto number = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const VelmoraHintbox::Error& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(number([&] { a.Speak(QStringLiteral("Hello")); }), 2002);
    EXPECT_EQ(number([&] { a.setSpeechVoice(QStringLiteral("en")); }), 2002);
    EXPECT_EQ(a.SpeechVoice(), QString());
    EXPECT_TRUE(a.SpeechVoices().isEmpty());
    // The empty voice needs no engine; stopping what never began is no fault.
    a.setSpeechVoice(QString());
    a.StopSpeaking();
    EXPECT_EQ(begun, 0);
    EXPECT_FALSE(speech::Engine::Instance().Problem().isEmpty());
    // Switched off, Speak is quietly nothing, as with any other ordinary failure.
    a.setSpeechEnabled(false);
    EXPECT_EQ(a.Speak(QStringLiteral("Hello")), 0);
}
