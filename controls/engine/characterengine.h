// SPDX-License-Identifier: MIT
#pragma once

// A character engine: everything one on-screen character is made of. Its assistant window
// (the view that draws its frames and carries its bubble), its open resource file, its
// course list and mouth, its built-in message bubble and where its sounds go. The process
// has one shared engine, which every assistant control without a window of its own
// addresses (the process-wide instances of frmAssi, frmStorage and frmBubble are its
// parts); a control with a window of its own owns an engine that nobody else sees.
//
// What the engine needs from outside comes through CharacterOutside: the window it shows
// the character in and the sound output. It knows nothing of the controls that use it.

#include "controls/window/characterparts.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace hbctl {

class frmAssi;
class frmBubble;
class frmStorage;

class CharacterOutside {
public:
    virtual ~CharacterOutside() = default;
    // A new, unloaded window showing the character of `parts`.
    virtual frmAssi* MakeWindow(const std::shared_ptr<CharacterParts>& parts) = 0;
    // Where the character's sounds go; none for the process's sound routines.
    virtual std::shared_ptr<SoundOutput> Sound() = 0;
};

// The desktop: an assistant window of the library, the process's sound output.
class DesktopOutside : public CharacterOutside {
public:
    frmAssi* MakeWindow(const std::shared_ptr<CharacterParts>& parts) override;
    std::shared_ptr<SoundOutput> Sound() override { return nullptr; }
};

class CharacterEngine : public QObject {
    Q_OBJECT

public:
    // The process's shared engine; it lives as long as the process.
    static CharacterEngine& Shared();
    // An engine of its own, with a window, file and bubble nobody else uses.
    explicit CharacterEngine(std::unique_ptr<CharacterOutside> outside = nullptr);
    // Takes its windows down and closes its file (the shared engine's stay to the others).
    ~CharacterEngine() override;

    bool IsShared() const { return shared_; }
    // Names the windows an engine of its own makes ("frmAssi_" and "frmBubble_" followed by
    // it), so that tools which find windows by name tell its windows from the shared ones.
    void setName(const QString& name) { name_ = name; }
    CharacterParts& Parts() const { return *parts_; }

    // The window: made (unloaded) when there is none; only asked; asked whether it is
    // loaded, without processing events.
    frmAssi* Window();
    frmAssi* ExistingWindow() const;
    frmAssi* OpenWindow() const;
    // The hidden form with the resource file: made and loaded when there is none; only asked.
    frmStorage* Storage();
    frmStorage* ExistingStorage() const;
    // The built-in message bubble: made and loaded when there is none; only asked.
    frmBubble* MessageBubble();
    frmBubble* ExistingMessageBubble() const;
    BitmapsDefs& Courses() const { return parts_->courses; }

private:
    struct SharedTag {};
    explicit CharacterEngine(SharedTag);

    const bool shared_;
    QString name_;
    std::unique_ptr<CharacterOutside> outside_;
    std::shared_ptr<CharacterParts> parts_;
    QPointer<frmAssi> window_;
    QPointer<frmBubble> bubble_;
};

} // namespace hbctl
