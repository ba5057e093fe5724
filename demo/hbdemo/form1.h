// SPDX-License-Identifier: MIT
#pragma once

// The demo's main window: a button for each command of the assistant, the return value
// of the built-in messages, and a label for each kind of event the assistant raises.

#include "platform/form.h"

class HelpAssistent;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;

namespace platform {
class CommandButton;
class Label;
} // namespace platform

namespace hbdemo {

class Demo;

class Form1 : public platform::Form {
    Q_OBJECT

public:
    explicit Form1(Demo& demo);
    ~Form1() override;

    HelpAssistent* HelpAssistent1 = nullptr;

    QGroupBox* Frame1 = nullptr; // "User Messages"
    platform::CommandButton* Command3 = nullptr;
    platform::CommandButton* Command2 = nullptr;
    platform::CommandButton* Command1 = nullptr;
    QGroupBox* Frame2 = nullptr; // "Intern Messages"
    platform::CommandButton* IntMsg[3] = {};
    platform::Label* FontDummy[3] = {};
    QGroupBox* Frame3 = nullptr; // "Animators in Resource"
    QComboBox* Combo2 = nullptr;
    platform::CommandButton* Command5 = nullptr;
    QGroupBox* Frame4 = nullptr; // "Open/Close Assist"
    platform::CommandButton* Command6 = nullptr;
    platform::CommandButton* Command7 = nullptr;
    QGroupBox* Frame5 = nullptr; // "Move Assist to 0,0"
    platform::CommandButton* Command8[2] = {};
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check4 = nullptr; // "floating"
    platform::CommandButton* Command4 = nullptr;
    platform::CommandButton* Command9 = nullptr;

    platform::Label* Label4 = nullptr; // the built-in message's answer
    platform::Label* Label1 = nullptr; // bubble shown or hidden
    platform::Label* Label5 = nullptr; // before a move
    platform::Label* Label6 = nullptr; // assistant shown or hidden
    platform::Label* Label7 = nullptr; // animation
    platform::Label* Label8 = nullptr; // sound
    QListWidget* List1 = nullptr;      // mouse on the assistant

    // The request queue: a little scene, stopping it, idling, and what the queue reports.
    QGroupBox* Frame6 = nullptr; // "Request Queue"
    platform::CommandButton* Command10 = nullptr; // plays the scene
    platform::CommandButton* Command11 = nullptr; // stops everything queued
    platform::CommandButton* Command13 = nullptr; // "Conversation": Sprout and Pim take turns
    QCheckBox* Check2 = nullptr;                  // idle after a few seconds
    QListWidget* List2 = nullptr;                 // the queue's and idling's events
    // Speech: a text to say, and whether message bubbles are read aloud.
    QGroupBox* Frame7 = nullptr; // "Speech"
    QLineEdit* SpeechText = nullptr;
    platform::CommandButton* Command12 = nullptr; // "Speak"
    QCheckBox* Check3 = nullptr;                  // "speak messages"

    QMenu* MyMenu = nullptr;
    QAction* MySubMenu[5] = {};

protected:
    void OnLoad() override;
    void OnUnload(bool& cancel) override;

private:
    void BuildControls();
    void ConnectAssistant();
    void ShowInternMessage(int index);
    void OpenAssistant();
    void MoveAssistant(int index);
    void AddToList(const QString& line);
    void Animate(const QString& name);
    // scene.cpp
    void BuildQueueControls();
    void ConnectQueue();
    void PlayScene();
    int sceneLast_ = 0; // the number of the scene's last request
    // Pim, Sprout's companion: a character of its own beside Sprout.
    void OpenCompanion();
    void PlayConversation();
    HelpAssistent* Companion = nullptr;
    int conversationLast_ = 0;
    void BuildSpeech();

    Demo& demo_;
};

} // namespace hbdemo
