// SPDX-License-Identifier: MIT
// HelpAssistent's resource commands: the process's resource file, its information
// streams and its animations.
#include "helpassistent_p.h"
#include "speech.h"

#include "controls/common/funktionen.h"
#include "controls/engine/characterengine.h"
#include "controls/window/animationloader.h"
#include "controls/window/frmassi.h"
#include "controls/window/frmstorage.h"
#include "platform/numeric.h"
#include "platform/picture.h"
#include "platform/timer.h"
#include "shared/textroutines.h"
#include "storage/resourcecheck.h"
#include "storage/storage.h"
#include "storage/streamreaders.h"


namespace {

// "Blanks at both ends removed": spaces only.
QString TrimBlanks(const QString& text)
{
    qsizetype a = 0;
    qsizetype b = text.size();
    while (a < b && text[a] == QLatin1Char(' '))
        ++a;
    while (b > a && text[b - 1] == QLatin1Char(' '))
        --b;
    return text.mid(a, b - a);
}

// The control's character's file: the process's shared one, or its own.
storage::Storage& Storage1(const hbctl::AssistantData& d) { return d.engine->Storage()->Storage1(); }

// The file when one is open, else none; asks without making the storage form, and without the
// failure a read of no file would raise (change signals read these details at construction).
storage::Storage* OpenFile(const hbctl::AssistantData& d)
{
    hbctl::frmStorage* form = d.engine->ExistingStorage();
    if (!form || !form->Storage1().Opened())
        return nullptr;
    return &form->Storage1();
}

QVariant ResText(const hbctl::AssistantData& d, const QString& stream)
{
    storage::Storage* file = OpenFile(d);
    if (!file)
        return QVariant();
    try {
        const QString t = TrimBlanks(storage::ReadStreamText(*file, QStringLiteral("INFO"), stream));
        if (QString(t).remove(QLatin1Char(' ')).isEmpty())
            return QVariant();
        return t;
    } catch (const std::exception&) {
        return QVariant();
    }
}

QVariant ResNumber(const hbctl::AssistantData& d, const QString& stream)
{
    storage::Storage* file = OpenFile(d);
    if (!file)
        return QVariant::fromValue<short>(0); // no file reads as an empty text: 0, not Null
    try {
        const QString t = TrimBlanks(storage::ReadStreamText(*file, QStringLiteral("INFO"), stream));
        return QVariant::fromValue<short>(platform::ToInt16(platform::Val(t)));
    } catch (const std::exception&) {
        return QVariant(); // beyond 16 bits
    }
}

} // namespace

bool HelpAssistent::OpenResource(const QString& FileName)
{
    const hbctl::ChangeReport tell(d->changes); // the file's details changed
    d->ApplyOwnWindow();
    d->openedFile.clear();
    try {
        storage::Storage& s = Storage1(*d);
        s.Open(FileName);
        const bool ok = storage::CheckResourceVersion(s);
        d->resourceError = ok ? QString() : storage::VersionProblem(s);
        if (ok)
            d->openedFile = FileName;
        if (ok)
            d->speech->CharacterOpened(); // a character that speaks has its helper started now
        return ok;
    } catch (const std::exception& e) {
        d->resourceError = storage::OpenFailureReason(FileName, e);
        try {
            Storage1(*d).Close();
        } catch (const std::exception&) {
        }
        return false;
    }
}

bool HelpAssistent::CloseResource()
{
    const hbctl::ChangeReport tell(d->changes);
    d->openedFile.clear();
    try {
        Storage1(*d).Close();
    } catch (const std::exception&) {
    }
    try {
        return !Storage1(*d).Opened();
    } catch (const std::exception&) {
        return false;
    }
}

QVariant HelpAssistent::AnimationList()
{
    QStringList names;
    try {
        storage::Storage& s = Storage1(*d);
        QString name = s.Dir(QStringLiteral("ANIMATIONS"));
        while (!name.isEmpty()) {
            if (names.isEmpty())
                names << QString(); // element 0 stays empty
            names << name;
            name = s.Dir(QString());
        }
    } catch (const std::exception&) {
        names = QStringList{QString()};
    }
    return names;
}

bool HelpAssistent::ShowAnimation(const QString& Name)
{
    QPointer<HelpAssistent> self(this);
    hbctl::frmAssi* w = d->LoadedWindow(); // events run: the control may be gone after it
    if (!w || !self)
        return false;
    // The loader announces the new animation as this control's AnimationBegin.
    const QMetaObject::Connection link = connect(w, &hbctl::frmAssi::AnimationBegin, this, &HelpAssistent::AnimationBegin);
    const bool started = hbctl::LoadAnimation(w, Name);
    disconnect(link);
    return started;
}

void HelpAssistent::StopSound()
{
    QPointer<HelpAssistent> self(this);
    hbctl::frmAssi* w = d->LoadedWindow();
    if (!w || !self || !w->Parts().StopSound())
        return;
    // The player's own report of this stop would come twice.
    Private::ClearTimerMark(w->Timer1(), QStringLiteral("$$STOPSOUND"));
    emit SoundStop();
}

QVariant HelpAssistent::ResCompanyName() const { return ResText(*d, QStringLiteral("CompanyName")); }
QVariant HelpAssistent::ResFileDescription() const { return ResText(*d, QStringLiteral("FileDescription")); }
QVariant HelpAssistent::ResLegalCopyright() const { return ResText(*d, QStringLiteral("LegalCopyright")); }
QVariant HelpAssistent::ResProductName() const { return ResText(*d, QStringLiteral("ProductName")); }
QVariant HelpAssistent::ResVersionMajor() const { return ResNumber(*d, QStringLiteral("VersionMajor")); }
QVariant HelpAssistent::ResVersionMinor() const { return ResNumber(*d, QStringLiteral("VersionMinor")); }
QVariant HelpAssistent::ResVersionRevision() const { return ResNumber(*d, QStringLiteral("VersionRevision")); }

QString HelpAssistent::ResourceError() const { return d->resourceError; }

QVariant HelpAssistent::ResLegalBitmap() const
{
    storage::Storage* file = OpenFile(*d);
    if (!file)
        return QVariant();
    try {
        platform::Picture picture;
        if (storage::ReadStreamPicture(*file, QStringLiteral("INFO"), QStringLiteral("LegalBitmap"), picture))
            return picture.Image();
    } catch (const std::exception&) {
    }
    return QVariant();
}
