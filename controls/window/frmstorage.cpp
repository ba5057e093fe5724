// SPDX-License-Identifier: MIT
#include "frmstorage.h"

#include "storage/storage.h"

#include <QPointer>

namespace hbctl {

namespace {
QPointer<frmStorage>& Single()
{
    static QPointer<frmStorage> instance;
    return instance;
}
} // namespace

frmStorage::frmStorage()
{
    setObjectName(QStringLiteral("frmStorage"));
    setShowInTaskbar(false);
    setDeleteOnUnload(true);
    storage1_ = new storage::Storage(this);
    storage1_->setObjectName(QStringLiteral("Storage1"));
    storage1_->setFlagReadWrite(0); // read only
    storage1_->setFlagShare(1);     // readers share, a writer is kept out
    storage1_->setSaveMode(1);      // transacted
    connect(this, &Form::Unloaded, this, [this] {
        // The file is closed with the form; a later Instance() starts afresh.
        try {
            storage1_->Close();
        } catch (const std::exception&) {
        }
        if (Single() == this)
            Single() = nullptr;
    });
}

frmStorage::~frmStorage() = default;

frmStorage* frmStorage::Instance()
{
    if (!Single())
        Single() = new frmStorage();
    Single()->Load();
    return Single();
}

frmStorage* frmStorage::Existing() { return Single(); }

frmStorage* frmStorage::Create()
{
    auto* form = new frmStorage();
    form->Load();
    return form;
}

} // namespace hbctl
