#pragma once
// The data link of a control that shows one field: it finds the field by name when the dataset
// opens, tells the control when that field's value changes, and writes the control's edit back.

#include "platform/db/TDataLink.h"

#include <QString>
#include <functional>

class TComponent;

class TFieldDataLink : public TDataLink {
public:
    TFieldDataLink() = default;

    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& value);
    /// The field in the open dataset; nullptr when inactive or unnamed.
    TField* Field() const { return FField; }
    /// The control the link serves (for the control's own messages).
    TComponent* Control() const { return FControl; }
    void SetControl(TComponent* value) { FControl = value; }
    /// Not read-only and the field can take a value.
    bool CanModify() const;
    /// The dataset is being edited and this field can take a value.
    bool Editing() const { return FFieldEditing; }
    /// Puts the dataset into edit mode when possible; returns Editing.
    bool Edit();
    /// The control's text differs from the field: UpdateData will be called.
    void Modified() { FModified = true; }
    bool IsModified() const { return FModified; }
    /// Shows the field's value again, dropping the control's edit.
    void Reset() { RecordChanged(nullptr); }

    std::function<void(TFieldDataLink* Sender)> OnDataChange;
    std::function<void(TFieldDataLink* Sender)> OnEditingChange;
    std::function<void(TFieldDataLink* Sender)> OnUpdateData;
    std::function<void(TFieldDataLink* Sender)> OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    void UpdateField();
    void SetField(TField* value);

    QString FFieldName;
    TField* FField = nullptr;
    TComponent* FControl = nullptr;
    bool FModified = false;
    bool FFieldEditing = false;
};
