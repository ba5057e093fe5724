// SPDX-License-Identifier: MIT
#pragma once

// The hidden form that holds the process's one Storage component, Storage1, read only,
// exclusive and transacted: one open resource file per process. It is created when it
// loads and deleted after it unloads, which discards the open file.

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

    storage::Storage& Storage1() const { return *storage1_; }

private:
    frmStorage();
    ~frmStorage() override;

    storage::Storage* storage1_ = nullptr;
};

} // namespace hbctl
