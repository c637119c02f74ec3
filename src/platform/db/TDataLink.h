#pragma once
// What a data-aware control uses to follow a data source: the notifications of the dataset behind
// it, and the way back (Edit, UpdateData). Descendants override the notifications they need.

#include "platform/db/DBTypes.h"

#include <cstdint>

class TDataSet;
class TDataSource;
class TField;

class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* value);
    TDataSet* DataSet() const;
    /// The data source is enabled and its dataset open.
    bool Active() const { return FActive; }
    /// The dataset is in edit or insert mode.
    bool Editing() const { return FEditing; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    /// Puts the dataset into edit mode when the data source allows it (AutoEdit); returns Editing.
    bool Edit();
    /// Writes the control's pending edit into the field (UpdateData), once.
    void UpdateRecord();
    /// Records a grid shows; this link shows one.
    int BufferCount() const { return FBufferCount; }
    void SetBufferCount(int value) { FBufferCount = value; }
    /// The record of the buffer the control paints; always 0 for a one-record link.
    int ActiveRecord() const { return 0; }

    /// Called by the data source.
    void DataEvent(TDataEvent event, intptr_t info);

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int /*distance*/) { DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField* /*field*/) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    /// A field (or, with nullptr, the whole record) changed.
    virtual void RecordChanged(TField* /*field*/) {}
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    void UpdateState();
    void SetActive(bool value);
    void SetEditing(bool value);

    TDataSource* FDataSource = nullptr;
    int FBufferCount = 1;
    bool FActive = false;
    bool FEditing = false;
    bool FReadOnly = false;
    bool FUpdating = false;
};
