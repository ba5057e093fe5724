// SPDX-License-Identifier: MIT
#pragma once

// A form: a top-level window with a load/unload lifecycle. Loading registers it with
// Forms and raises Load; Unload asks the handlers (which may cancel), hides the window
// and takes it out of Forms. Geometry is in twips, measured by the outer frame.

#include <QList>
#include <QPointer>
#include <QWidget>

namespace platform {

class Form : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name)

public:
    enum class BorderStyle { None = 0, FixedSingle = 1, Sizable = 2, FixedDialog = 3, FixedToolWindow = 4 };

    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    QString Name() const { return objectName(); }

    // Loads the form: no effect when it is loaded already.
    void Load();
    // Asks the form to unload. Returns true when it is unloaded (or was not loaded);
    // false when a handler cancelled, or when an unload is already under way.
    bool Unload();
    bool IsLoaded() const { return loaded_; }
    bool IsUnloading() const { return unloading_; }

    // Shows the form without waiting, loading it first when needed.
    void Show();
    // Shows the form modally: returns when it is hidden or unloaded.
    void ShowModal();
    void Hide() { setVisible(false); }
    bool Visible() const { return isVisible(); }
    void setVisible(bool visible) override;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    void Move(double left, double top, double width = -1, double height = -1);

    void setBorderStyle(BorderStyle style);
    BorderStyle borderStyle() const { return border_; }
    void setShowInTaskbar(bool show);
    void setTopMost(bool on);

    // A form whose single instance is re-created on demand deletes itself after unloading.
    void setDeleteOnUnload(bool on) { deleteOnUnload_ = on; }

signals:
    void Loaded();
    void Unloading(bool& cancel);
    void Unloaded();
    void Activated();
    void Deactivated();

protected:
    // The form's own handlers; they run before the connected ones.
    virtual void OnLoad() {}
    virtual void OnUnload(bool& cancel) { Q_UNUSED(cancel); }
    virtual void OnActivate() {}

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ApplyFlags();

    bool loaded_ = false;
    bool unloading_ = false;
    bool deleteOnUnload_ = false;
    bool showInTaskbar_ = true;
    bool topMost_ = false;
    BorderStyle border_ = BorderStyle::Sizable;
};

// The loaded forms of the process, in loading order.
class Forms {
public:
    static QList<Form*> All();
    static bool Contains(const QObject* form);
    static int Count();
};

// The owner of a top-level window: it stays above its owner. Returns the previous owner.
QWidget* SetOwner(QWidget* window, QWidget* owner);
QWidget* OwnerOf(const QWidget* window);

} // namespace platform
