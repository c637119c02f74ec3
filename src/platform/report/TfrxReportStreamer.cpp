/*
 * Writes a report definition, or a loose list of view objects, as XML and builds the components
 * again from that XML. Saving goes through each object's Qt meta-properties and turns them into
 * attributes, with child objects as nested elements. Loading runs one forward pass over the
 * stream: the element name picks a class from a table, the attributes are set through the same
 * meta-properties, and child elements recurse one level down. Text conversion on the two sides has
 * to stay matched, since the reader rejects unknown elements, properties and versions with
 * EfrxReportError. A full load replaces the report's contents, while a fragment is added under an
 * existing owner.
 */
#include "platform/report/TfrxReportStreamer.h"

#include "platform/report/TfrxBand.h"
#include "platform/report/TfrxChild.h"
#include "platform/report/TfrxCustomQuery.h"
#include "platform/report/TfrxDBDataset.h"
#include "platform/report/TfrxDetailData.h"
#include "platform/report/TfrxGroupFooter.h"
#include "platform/report/TfrxGroupHeader.h"
#include "platform/report/TfrxHeader.h"
#include "platform/report/TfrxLineView.h"
#include "platform/report/TfrxMasterData.h"
#include "platform/report/TfrxMemoView.h"
#include "platform/report/TfrxPageFooter.h"
#include "platform/report/TfrxPageHeader.h"
#include "platform/report/TfrxPictureView.h"
#include "platform/report/TfrxReport.h"
#include "platform/report/TfrxReportPage.h"
#include "platform/report/TfrxReportSummary.h"
#include "platform/report/TfrxReportTitle.h"
#include "platform/report/TfrxShapeView.h"
#include "platform/db/FieldFactory.h"

#include <QBuffer>
#include <QMetaProperty>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <functional>

namespace {

// Written into both root elements and compared for equality on reading, so changing it makes every
// definition and fragment saved before unreadable.
const QString kFormatVersion = QStringLiteral("1");

// Nesting depth an element may stand at: pages in the report, bands in a page, views in a band.
// ReadComponent steps down through these values.
enum class Level { Page, Band, View };

struct ClassInfo {
    Level Kind;
    std::function<TfrxComponent*(TComponent*)> Create;
};

// The lambda captures nothing and exists once for each T, which gives the table a plain way to
// construct a class from its name. The new object belongs to the owner passed in.
template <class T> ClassInfo Make(Level level) {
    return {level, [](TComponent* owner) -> TfrxComponent* { return new T(owner); }};
}

// Keys must equal what ClassName() returns, because WriteComponent uses that as the element name.
// A component class left out here can still be saved, but loading the result fails with "unknown
// element".
const QHash<QString, ClassInfo>& Classes() {
    static const QHash<QString, ClassInfo> classes = {
        {"TfrxReportPage", Make<TfrxReportPage>(Level::Page)},
        {"TfrxReportTitle", Make<TfrxReportTitle>(Level::Band)},
        {"TfrxPageHeader", Make<TfrxPageHeader>(Level::Band)},
        {"TfrxHeader", Make<TfrxHeader>(Level::Band)},
        {"TfrxGroupHeader", Make<TfrxGroupHeader>(Level::Band)},
        {"TfrxMasterData", Make<TfrxMasterData>(Level::Band)},
        {"TfrxDetailData", Make<TfrxDetailData>(Level::Band)},
        {"TfrxChild", Make<TfrxChild>(Level::Band)},
        {"TfrxGroupFooter", Make<TfrxGroupFooter>(Level::Band)},
        {"TfrxReportSummary", Make<TfrxReportSummary>(Level::Band)},
        {"TfrxPageFooter", Make<TfrxPageFooter>(Level::Band)},
        {"TfrxMemoView", Make<TfrxMemoView>(Level::View)},
        {"TfrxPictureView", Make<TfrxPictureView>(Level::View)},
        {"TfrxLineView", Make<TfrxLineView>(Level::View)},
        {"TfrxShapeView", Make<TfrxShapeView>(Level::View)},
    };
    return classes;
}

// Counterpart of the conversions in SetProperties. Types without a case of their own, such as int,
// go through toString and are converted back on reading.
QString PropertyText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
        // The shortest text that reads back as the same double: 0.1 is written as "0.1", without a
        // tail of digits and without losing precision.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toBase64());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QStringList:
        return v.toStringList().join(QLatin1Char('\n'));
    default:
        return v.toString();
    }
}

// Works from the meta-object, so a new writable Q_PROPERTY is saved without a change here.
// Read-only properties are left out because the reader could not set them. Renaming a property
// breaks the loading of definitions that carry the old name.
void WriteProperties(QXmlStreamWriter& x, const QObject& object, bool withName = true) {
    const QMetaObject* meta = object.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (!p.isWritable() || qstrcmp(p.name(), "objectName") == 0) continue;
        if (!withName && qstrcmp(p.name(), "Name") == 0) continue;
        x.writeAttribute(QString::fromLatin1(p.name()), PropertyText(p.read(&object)));
    }
}

// Asked by both WriteDataSet and ReadOwnDataSet. The two must agree, or a value written as an ISO
// date would be read back as plain text.
bool IsDateType(TFieldType type) {
    return type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime ||
           type == TFieldType::ftTimeStamp;
}

// Stores a dataset whole when it is a query owned by this report and its class is registered,
// since the reader needs that class to create it again. Anything else, including a name with no
// live dataset behind it, is stored by user name. The Class attribute is what tells the two forms
// apart on loading.
void WriteDataSet(QXmlStreamWriter& x, const TfrxReport& report, const QString& name) {
    auto* query = qobject_cast<TfrxCustomQuery*>(report.FindDataSet(name));
    if (!query || query->Owner() != &report || !frxFindDataSetClass(query->ClassName())) {
        // A dataset of the program: the definition names it and the program supplies it.
        x.writeEmptyElement(QStringLiteral("DataSet"));
        x.writeAttribute(QStringLiteral("UserName"), name);
        return;
    }
    x.writeStartElement(QStringLiteral("DataSet"));
    x.writeAttribute(QStringLiteral("Class"), query->ClassName());
    WriteProperties(x, *query);
    for (const TfrxQueryParam& param : query->Params()) {
        x.writeEmptyElement(QStringLiteral("Param"));
        x.writeAttribute(QStringLiteral("Name"), param.Name);
        x.writeAttribute(QStringLiteral("DataType"), FieldTypeName(param.DataType));
        x.writeAttribute(QStringLiteral("Expression"), param.Expression);
        // A missing Value attribute stands for null, so a null parameter does not come back as an
        // empty string.
        if (!param.Value.isNull() && param.Value.isValid())
            x.writeAttribute(QStringLiteral("Value"), IsDateType(param.DataType)
                                                          ? param.Value.toDateTime().toString(Qt::ISODateWithMs)
                                                          : param.Value.toString());
    }
    x.writeEndElement();
}

// Attributes have to be written before the first child element, so the properties come first.
// Children follow in the order of Objects(), and reading creates them in that same order.
void WriteComponent(QXmlStreamWriter& x, const TfrxComponent& component) {
    x.writeStartElement(component.ClassName());
    WriteProperties(x, component);
    for (const TfrxComponent* child : component.Objects())
        WriteComponent(x, *child);
    x.writeEndElement();
}

// Each reading method is entered with the parser on a start element and returns once the matching
// end element has been consumed. Attributes belong to the current start element, so they must be
// taken before NextChild moves on.
class Reader {
public:
    Reader(TfrxReport& report, QIODevice& stream) : report(report), x(&stream) {}

    /// Reads a fragment of objects into `owner`, each renamed.
    QList<TfrxComponent*> ReadFragment(TComponent* owner, const std::function<QString(const QString&)>& rename) {
        Rename = rename;
        if (!NextElement() || x.name() != QLatin1String("TfrxObjects"))
            Fail(QStringLiteral("the document is not a list of report objects"));
        if (x.attributes().value(QStringLiteral("FormatVersion")) != kFormatVersion)
            Fail(QStringLiteral("unknown format version"));
        QList<TfrxComponent*> objects;
        try {
            // Level::View limits a fragment to memos, pictures, lines and shapes; a page or a band
            // in it is refused.
            while (NextChild())
                objects.append(ReadComponent(owner, Level::View));
        } catch (...) {
            qDeleteAll(objects);
            throw;
        }
        // Loading ends after the whole fragment is read, so no object leaves the loading state
        // while later ones are still missing.
        for (TfrxComponent* object : objects)
            object->EndLoading();
        return objects;
    }

    void Read() {
        if (!NextElement() || x.name() != QLatin1String("TfrxReport"))
            Fail(QStringLiteral("the document is not a report definition"));
        if (x.attributes().value(QStringLiteral("FormatVersion")) != kFormatVersion)
            Fail(QStringLiteral("unknown format version"));
        // Name is skipped even if the document carries one, so loading does not rename the report
        // component itself. FormatVersion is no property and would be refused as unknown.
        SetProperties(report, {QStringLiteral("FormatVersion"), QStringLiteral("Name")});
        while (NextChild()) {
            const QString name = x.name().toString();
            if (name == QLatin1String("DataSets"))
                ReadDataSets();
            else if (name == QLatin1String("Variables"))
                ReadVariables();
            else
                ReadComponent(&report, Level::Page);
        }
        // Nothing but whitespace and comments may follow.
        while (!x.atEnd()) {
            x.readNext();
            if (x.isDTD()) Fail(QStringLiteral("document type declarations are not accepted"));
        }
        if (x.hasError()) Fail(x.errorString());
    }

private:
    TfrxReport& report;
    QXmlStreamReader x;
    // Empty during a full load, where names are kept as written; ReadFragment sets it, and
    // ReadComponent then passes each stored name through it.
    std::function<QString(const QString&)> Rename;

    // Being noreturn, it can end functions such as NextChild and FieldTypeOf without a return
    // value after it.
    [[noreturn]] void Fail(const QString& what) const {
        throw EfrxReportError(
            QStringLiteral("Invalid report definition (line %1): %2").arg(x.lineNumber()).arg(what));
    }

    /// Advances to the next start element at any depth; false at the end of the document.
    bool NextElement() {
        while (!x.atEnd()) {
            x.readNext();
            if (x.isDTD()) Fail(QStringLiteral("document type declarations are not accepted"));
            if (x.isEntityReference()) Fail(QStringLiteral("entity references are not accepted"));
            if (x.isStartElement()) return true;
        }
        if (x.hasError()) Fail(x.errorString());
        return false;
    }

    /// Advances to the next child of the current element; false at its end.
    bool NextChild() {
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) return true;
            if (x.isEndElement()) return false;
            if (x.isEntityReference()) Fail(QStringLiteral("entity references are not accepted"));
            if (x.isCharacters() && !x.isWhitespace()) Fail(QStringLiteral("unexpected text"));
        }
        // Reached when the input stops before the element is closed, as with a truncated file, or
        // when the parser meets malformed XML.
        Fail(x.hasError() ? x.errorString() : QStringLiteral("the document ends too early"));
    }

    // Converts each attribute by the property's declared type. Types not handled here stay text
    // and are left to the conversion in QMetaProperty::write, whose false result is reported as an
    // error.
    void SetProperties(QObject& object, const QStringList& skip = {}) {
        const QMetaObject* meta = object.metaObject();
        for (const QXmlStreamAttribute& a : x.attributes()) {
            const QString name = a.name().toString();
            if (skip.contains(name)) continue;
            const int index = meta->indexOfProperty(name.toLatin1().constData());
            if (index < 0)
                Fail(QStringLiteral("%1 has no property %2")
                         .arg(QString::fromLatin1(meta->className()), name));
            const QMetaProperty p = meta->property(index);
            QVariant value = a.value().toString();
            if (p.metaType().id() == QMetaType::QStringList) {
                const QString text = value.toString();
                // Splitting an empty text would give a list with one empty string, so the empty
                // case is handled apart to get an empty list back.
                value = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
            } else if (p.metaType().id() == QMetaType::QByteArray) {
                auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                              QByteArray::AbortOnBase64DecodingErrors);
                if (!decoded) Fail(QStringLiteral("property %1 is not base64").arg(name));
                value = *decoded;
            } else if (p.metaType().id() == QMetaType::Bool) {
                const QString t = value.toString();
                if (t != QLatin1String("true") && t != QLatin1String("false"))
                    Fail(QStringLiteral("property %1 is not true or false").arg(name));
                value = t == QLatin1String("true");
            } else if (p.metaType().id() == QMetaType::Double || p.metaType().id() == QMetaType::Int) {
                // Checked in two steps to give a fitting message: "abc" is not a number, while
                // "2.5" for an int property passes as a double and then fails toInt as not a whole
                // number.
                bool ok = false;
                const double d = value.toString().toDouble(&ok);
                if (!ok) Fail(QStringLiteral("property %1 is not a number").arg(name));
                value =
                    p.metaType().id() == QMetaType::Int ? QVariant(value.toString().toInt(&ok)) : QVariant(d);
                if (!ok) Fail(QStringLiteral("property %1 is not a whole number").arg(name));
            }
            // A setter may refuse a value by throwing EComponentError; it is turned into the
            // reader's own error so that the message carries the line.
            try {
                if (!p.write(&object, value))
                    Fail(QStringLiteral("property %1 cannot take '%2'").arg(name, a.value()));
            } catch (const EComponentError& e) {
                Fail(e.Message());
            }
        }
    }

    void ReadDataSets() {
        while (NextChild()) {
            if (x.name() != QLatin1String("DataSet"))
                Fail(QStringLiteral("unexpected element %1").arg(x.name()));
            const auto a = x.attributes();
            if (a.hasAttribute(QStringLiteral("Class"))) {
                ReadOwnDataSet(a.value(QStringLiteral("Class")).toString());
                continue;
            }
            const QString userName = a.value(QStringLiteral("UserName")).toString();
            if (userName.isEmpty()) Fail(QStringLiteral("a dataset without a user name"));
            report.AddDataSetName(userName);
            // An empty element still yields an end event. This call consumes it and at the same
            // time refuses any child.
            if (NextChild()) Fail(QStringLiteral("unexpected element %1").arg(x.name()));
        }
    }

    // UserName arrives as an ordinary property here, which is why it can be checked only after
    // SetProperties.
    void ReadOwnDataSet(const QString& className) {
        const TfrxDataSetClass* dataSetClass = frxFindDataSetClass(className);
        if (!dataSetClass) Fail(QStringLiteral("unknown dataset class %1").arg(className));
        TfrxCustomQuery* query = dataSetClass->Create(report);
        // Listed at once, so that a failure further on clears it with the rest.
        report.AddDataSet(query);
        query->BeginLoading();
        SetProperties(*query, {QStringLiteral("Class")});
        if (query->UserName().isEmpty()) Fail(QStringLiteral("a dataset without a user name"));
        while (NextChild()) {
            if (x.name() != QLatin1String("Param")) Fail(QStringLiteral("unexpected element %1").arg(x.name()));
            const auto a = x.attributes();
            TfrxQueryParam param;
            param.Name = a.value(QStringLiteral("Name")).toString();
            if (param.Name.isEmpty()) Fail(QStringLiteral("a parameter without a name"));
            param.DataType = FieldTypeOf(a.value(QStringLiteral("DataType")).toString());
            param.Expression = a.value(QStringLiteral("Expression")).toString();
            if (a.hasAttribute(QStringLiteral("Value"))) {
                const QString text = a.value(QStringLiteral("Value")).toString();
                // Values other than dates come back as strings; DataType keeps the intended type
                // beside them.
                param.Value = IsDateType(param.DataType) ? QVariant(QDateTime::fromString(text, Qt::ISODateWithMs))
                                                         : QVariant(text);
            }
            query->Params().append(param);
            if (NextChild()) Fail(QStringLiteral("unexpected element %1").arg(x.name()));
        }
    }

    // Tries every enum value from 0 up to ftWideMemo, so a type declared after ftWideMemo would be
    // saved but refused on loading.
    TFieldType FieldTypeOf(const QString& name) const {
        for (int i = 0; i <= int(TFieldType::ftWideMemo); ++i)
            if (FieldTypeName(TFieldType(i)) == name) return TFieldType(i);
        Fail(QStringLiteral("unknown data type %1").arg(name));
    }

    void ReadVariables() {
        while (NextChild()) {
            if (x.name() != QLatin1String("Variable"))
                Fail(QStringLiteral("unexpected element %1").arg(x.name()));
            const auto a = x.attributes();
            const QString name = a.value(QStringLiteral("Name")).toString();
            if (name.isEmpty()) Fail(QStringLiteral("a variable without a name"));
            report.Variables().Add(a.value(QStringLiteral("Category")).toString(), name,
                                   a.value(QStringLiteral("Value")).toString());
            if (NextChild()) Fail(QStringLiteral("unexpected element %1").arg(x.name()));
        }
    }

    // The owner decides where the new component lives, and `expected` what may stand here: a
    // TfrxMemoView directly inside a TfrxReportPage is known but refused, because a band is
    // expected there.
    TfrxComponent* ReadComponent(TComponent* owner, Level expected) {
        const QString className = x.name().toString();
        const auto it = Classes().constFind(className);
        if (it == Classes().constEnd()) Fail(QStringLiteral("unknown element %1").arg(className));
        if (it->Kind != expected) Fail(QStringLiteral("%1 cannot stand here").arg(className));
        TfrxComponent* component = it->Create(owner);
        // Loading is not ended here. ReadFragment ends it for its top objects, and Load calls
        // EndLoading on the report after the last page.
        component->BeginLoading();
        if (Rename) {
            // The rename function sees the stored name, and Name is then skipped below so that the
            // stored one does not overwrite the result.
            component->SetName(Rename(x.attributes().value(QStringLiteral("Name")).toString()));
            SetProperties(*component, {QStringLiteral("Name")});
        } else {
            SetProperties(*component);
        }
        while (NextChild()) {
            // Views are the lowest level, so a child is refused before ReadComponent could look
            // for a level beneath them.
            if (expected == Level::View) Fail(QStringLiteral("%1 holds no objects").arg(className));
            ReadComponent(component, expected == Level::Page ? Level::Band : Level::View);
        }
        return component;
    }
};

} // namespace

void TfrxReportStreamer::Save(const TfrxReport& report, QIODevice& stream) {
    QXmlStreamWriter x(&stream);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("TfrxReport"));
    x.writeAttribute(QStringLiteral("FormatVersion"), kFormatVersion);
    // The report's own component name is not part of the definition.
    WriteProperties(x, report, false);
    x.writeStartElement(QStringLiteral("DataSets"));
    for (const QString& name : report.DataSetNames())
        WriteDataSet(x, report, name);
    x.writeEndElement();
    x.writeStartElement(QStringLiteral("Variables"));
    for (const TfrxVariable& v : report.Variables().Items()) {
        x.writeEmptyElement(QStringLiteral("Variable"));
        x.writeAttribute(QStringLiteral("Category"), v.Category);
        x.writeAttribute(QStringLiteral("Name"), v.Name);
        x.writeAttribute(QStringLiteral("Value"), v.Value);
    }
    x.writeEndElement();
    for (const TfrxReportPage* page : report.Pages())
        WriteComponent(x, *page);
    x.writeEndElement();
    x.writeEndDocument();
    // The writer's error state stays set once a write fails, so one check at the end covers all of
    // them. Part of the document may already be in the stream by then.
    if (x.hasError()) throw EfrxReportError(QStringLiteral("The report definition could not be written"));
}

// Uses the same element form as Save under a different root, so neither root is accepted in place
// of the other. Names are written as they are; making them fit the target is left to the rename
// function of LoadObjects.
QByteArray TfrxReportStreamer::SaveObjects(const QList<TfrxComponent*>& objects) {
    QByteArray bytes;
    QXmlStreamWriter x(&bytes);
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("TfrxObjects"));
    x.writeAttribute(QStringLiteral("FormatVersion"), kFormatVersion);
    for (const TfrxComponent* object : objects)
        WriteComponent(x, *object);
    x.writeEndElement();
    x.writeEndDocument();
    return bytes;
}

QList<TfrxComponent*> TfrxReportStreamer::LoadObjects(TfrxComponent& owner, const QByteArray& fragment,
                                                     const std::function<QString(const QString&)>& rename) {
    // QBuffer needs a non-const array to point at. The copy shares its data with the fragment and
    // lives until the reader is done.
    QByteArray bytes = fragment;
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    TfrxReport* report = owner.Report();
    if (!report) throw EfrxReportError(QStringLiteral("Objects can only be read into a report"));
    return Reader(*report, stream).ReadFragment(&owner, rename);
}

// The old definition is cleared before the first byte is read, so a failed load leaves the report
// empty and does not bring the previous contents back.
void TfrxReportStreamer::Load(TfrxReport& report, QIODevice& stream) {
    report.Clear();
    report.BeginLoading();
    try {
        Reader(report, stream).Read();
    } catch (...) {
        // Half-read pages and datasets are removed first, so that EndLoading does not run over
        // them; it still has to be called to match BeginLoading before the error goes on to the
        // caller.
        report.Clear();
        report.EndLoading();
        throw;
    }
    report.EndLoading();
}
