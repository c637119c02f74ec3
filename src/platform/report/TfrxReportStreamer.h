#pragma once
// The engine's own definition format: an XML document with one element per report component
// (named by its class, published properties as attributes, owned components as child elements),
// the report's datasets by user name and its variables. Document type declarations are refused.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class QIODevice;
class TfrxComponent;
class TfrxReport;

class TfrxReportStreamer {
public:
    static void Save(const TfrxReport& report, QIODevice& stream);
    /// Replaces the report's definition; EfrxReportError for a malformed or foreign document.
    static void Load(TfrxReport& report, QIODevice& stream);
    /// Objects of bands as a fragment of the format (what copy and paste carry).
    static QByteArray SaveObjects(const QList<TfrxComponent*>& objects);
    /// Reads a fragment into `owner` (a band of a report); each object is named by `rename`,
    /// given the name it had. EfrxReportError for a malformed fragment.
    static QList<TfrxComponent*> LoadObjects(TfrxComponent& owner, const QByteArray& fragment,
                                             const std::function<QString(const QString&)>& rename);
};
