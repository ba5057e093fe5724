// SPDX-License-Identifier: MIT
#include "characterengine.h"

#include "controls/bubble/frmbubble.h"
#include "controls/window/frmassi.h"
#include "controls/window/frmstorage.h"
#include "storage/storage.h"

namespace hbctl {

frmAssi* DesktopOutside::MakeWindow(const std::shared_ptr<CharacterParts>& parts) { return frmAssi::Create(parts); }

CharacterEngine& CharacterEngine::Shared()
{
    // Never destroyed: controls may still ask for it while the process winds down.
    static CharacterEngine* engine = new CharacterEngine(SharedTag{});
    return *engine;
}

CharacterEngine::CharacterEngine(SharedTag) : shared_(true), parts_(CharacterParts::Shared()) {}

CharacterEngine::CharacterEngine(std::unique_ptr<CharacterOutside> outside)
    : shared_(false), outside_(outside ? std::move(outside) : std::make_unique<DesktopOutside>()),
      parts_(std::make_shared<CharacterParts>())
{
    parts_->sound = outside_->Sound();
}

CharacterEngine::~CharacterEngine()
{
    if (shared_)
        return;
    // Nobody listens any more: the windows unload without anyone's handlers, and are
    // deleted from the event loop (a tick of the window may be on the stack).
    if (bubble_ && (bubble_->IsLoaded() && !bubble_->IsUnloading()))
        bubble_->Unload();
    if (window_ && window_->IsLoaded() && !window_->IsUnloading()) {
        window_->setCloseStop(false);
        window_->setModal(false);
        window_->Unload();
    }
    if (frmStorage* f = parts_->ownStorage) {
        try {
            f->Unload();
        } catch (const std::exception&) {
        }
    }
}

frmAssi* CharacterEngine::Window()
{
    if (shared_)
        return frmAssi::Instance();
    if (!window_) {
        frmAssi* w = outside_->MakeWindow(parts_);
        w->setObjectName(QStringLiteral("frmAssi_") + name_);
        // A window that has gone is never handed out again, even before it is deleted.
        connect(w, &platform::Form::Unloaded, this, [this, w] {
            if (window_ == w)
                window_ = nullptr;
        });
        window_ = w;
    }
    return window_;
}

frmAssi* CharacterEngine::ExistingWindow() const
{
    if (shared_)
        return frmAssi::Existing();
    return window_;
}

frmAssi* CharacterEngine::OpenWindow() const
{
    frmAssi* w = ExistingWindow();
    return w && w->IsLoaded() ? w : nullptr;
}

frmStorage* CharacterEngine::Storage()
{
    if (shared_)
        return frmStorage::Instance();
    if (!parts_->ownStorage)
        parts_->ownStorage = frmStorage::Create();
    parts_->ownStorage->Load();
    return parts_->ownStorage;
}

frmStorage* CharacterEngine::ExistingStorage() const { return parts_->Storage(); }

frmBubble* CharacterEngine::MessageBubble()
{
    if (shared_)
        return frmBubble::Instance();
    if (!bubble_ || (!bubble_->IsLoaded() && !bubble_->IsUnloading())) {
        bubble_ = frmBubble::Create();
        bubble_->setObjectName(QStringLiteral("frmBubble_") + name_);
    }
    bubble_->Load();
    return bubble_;
}

frmBubble* CharacterEngine::ExistingMessageBubble() const
{
    if (shared_)
        return frmBubble::Existing();
    return bubble_ && (bubble_->IsLoaded() || bubble_->IsUnloading()) ? bubble_.data() : nullptr;
}

} // namespace hbctl
