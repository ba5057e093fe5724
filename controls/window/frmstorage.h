// SPDX-License-Identifier: MIT
#pragma once

// The hidden form that holds a Storage component, Storage1, read only and transacted. The
// process's shared character has one (Instance); a character of its own makes another
// (Create). Read-only opens share the file with other readers and keep writers out. It is
// created when it loads and deleted after it unloads, which discards the open file.

#include "platform/form.h"

namespace storage {
class Storage;
}

namespace hbctl {

class frmStorage : public platform::Form {
    Q_OBJECT

public:
    // The instance, created and loaded when there is none.
    static frmStorage* Instance();
    // The instance when one exists; never creates one.
    static frmStorage* Existing();
    // A new, loaded instance of a character of its own; Instance() never hands it out.
    static frmStorage* Create();

    storage::Storage& Storage1() const { return *storage1_; }

private:
    frmStorage();
    ~frmStorage() override;

    storage::Storage* storage1_ = nullptr;
};

} // namespace hbctl
