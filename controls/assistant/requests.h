// SPDX-License-Identifier: MIT
#pragma once

// The kinds of request that only the assistant's queue runs, and what the kinds it shares
// with the widget-free character (controls/character/requestkinds.h) act on.

#include "helpassistent.h"
#include "characterplay.h"
#include "controls/character/courseplay.h"
#include "controls/character/performer.h"
#include "controls/character/requestqueue.h"

#include <QPoint>
#include <QString>

#include <memory>
#include <optional>

namespace hbctl {

class AssistantSpeech;
class BitmapsDefs;
class CharacterEngine;
class frmAssi;

// The engine of the character the control shows.
CharacterEngine& EngineOf(HelpAssistent* q);

// What a request may reach of the control it runs for; nothing else of the control.
class RequestContext {
public:
    virtual HelpAssistent* Control() const = 0;
    // The character the control shows now.
    virtual CharacterEngine& Engine() const = 0;
    virtual bool MoveOnlyDesktop() const = 0;
    // Where Hide found the window (twips), for the next Show; none before the first Hide.
    virtual std::optional<QPoint>& LastPlace() = 0;
    virtual AssistantSpeech& Speech() const = 0;
    // The message bubble with `text`, its buttons closing only the bubble; nothing waits for
    // it. Host handlers run: the control may be gone when it returns.
    virtual void ShowThought(const QString& text) = 0;
    // The request queue of a control of the process.
    virtual const RequestQueue& QueueOf(HelpAssistent* control) const = 0;

protected:
    ~RequestContext() = default;
};

// The name of the open file's animation called `name` (in any case) as the file spells it;
// empty when there is none.
QString AnimationNamed(HelpAssistent* q, const QString& name);

// What the shared kinds of request (Play, GestureAt, MoveTo; points in twips) act on.
std::unique_ptr<Performer> PerformerFor(RequestContext& d);
std::unique_ptr<Request> MakeShowRequest(RequestContext& d);
std::unique_ptr<Request> MakeHideRequest(RequestContext& d);
std::unique_ptr<Request> MakeSpeakRequest(RequestContext& d, const QString& text);
std::unique_ptr<Request> MakeThinkRequest(RequestContext& d, const QString& text);
std::unique_ptr<Request> MakeWaitForRequest(RequestContext& d, HelpAssistent* other, int number);

} // namespace hbctl
