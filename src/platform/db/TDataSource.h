#pragma once
// The link between a dataset and the controls that show it: it passes the dataset's
// notifications to its data links and raises OnDataChange, OnStateChange and OnUpdateData.

#include "platform/db/DBTypes.h"
#include "platform/rtl/TComponent.h"

#include <QList>
#include <cstdint>
#include <functional>

class TDataSet;
class TDataLink;
class TField;

class TDataSource : public TComponent {
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/TDataSet.h")
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(bool AutoEdit READ AutoEdit WRITE SetAutoEdit)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)

public:
    explicit TDataSource(TComponent* AOwner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* value);
    /// Controls may put the dataset into edit mode by typing.
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool value) { FAutoEdit = value; }
    /// A disabled source shows its links an inactive dataset.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    /// The dataset's state as this source passes it on (dsInactive when disabled or unlinked).
    TDataSetState State() const { return FState; }
    /// Edits the dataset when AutoEdit allows and it is browsing.
    void Edit();
    bool IsLinkedTo(const TDataSet* dataSet) const { return FDataSet == dataSet; }
    const QList<TDataLink*>& DataLinks() const { return FDataLinks; }

    std::function<void(TDataSource* Sender, TField* Field)> OnDataChange;
    std::function<void(TDataSource* Sender)> OnStateChange;
    std::function<void(TDataSource* Sender)> OnUpdateData;

    /// Called by the dataset.
    void DataEvent(TDataEvent event, intptr_t info);
    void AddDataLink(TDataLink* link);
    void RemoveDataLink(TDataLink* link);

private:
    void UpdateState();
    void NotifyDataLinks(TDataEvent event, intptr_t info);

    TDataSet* FDataSet = nullptr;
    QList<TDataLink*> FDataLinks;
    TDataSetState FState = dsInactive;
    bool FAutoEdit = true;
    bool FEnabled = true;
};
