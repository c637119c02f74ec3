/*
 * Defines the shared vocabulary of states, events, options and outcomes as enumerations, plus the
 * bookmark type. The scoped enumerations are opened with "using enum", so their members can be
 * written without the type name and must therefore not clash with each other in this scope. The
 * option enumerations are paired with QFlags types, so that several options travel in one value.
 */
#pragma once
// Enumerations and small value types shared by datasets, fields and data links.

#include <QByteArray>
#include <QFlags>

enum class TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening
};
using enum TDataSetState;

/// What a dataset tells its data sources.
enum class TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    dePropertyChange,
    deFieldListChange,
    deFocusControl,
    deParentScroll,
    deConnectChange,
    deReconcileError,
    deDisabledStateChange
};
using enum TDataEvent;

enum class TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
using enum TFieldKind;

// Each member is a separate bit, so members combine with | and are tested one by one: pfInUpdate |
// pfInKey is 0x1 | 0x4 = 0x5. A new member needs the next free bit, here 0x10, or it would overlap
// an existing one.
enum TProviderFlag { pfInUpdate = 0x1, pfInWhere = 0x2, pfInKey = 0x4, pfHidden = 0x8 };
Q_DECLARE_FLAGS(TProviderFlags, TProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TProviderFlags)

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

enum TFilterOption { foCaseInsensitive = 0x1, foNoPartialCompare = 0x2 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

enum TIndexOption {
    ixPrimary = 0x1,
    ixUnique = 0x2,
    ixDescending = 0x4,
    ixCaseInsensitive = 0x8,
    ixExpression = 0x10
};
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIndexOptions)

/// What an OnPostError / OnEditError / OnDeleteError handler decides.
enum class TDataAction { daFail, daAbort, daRetry };
using enum TDataAction;

enum class TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
using enum TParamType;

enum class TUpdateKind { ukModify, ukInsert, ukDelete };
using enum TUpdateKind;

enum class TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };
using enum TReconcileAction;

/// CompareBookmarks result: -1, 0 or 1 in cursor order.
using TBookmark = QByteArray;
