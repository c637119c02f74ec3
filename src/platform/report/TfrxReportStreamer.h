#pragma once
// The engine's own definition format: an XML document with one element per report component
// (named by its class, published properties as attributes, owned components as child elements),
// the report's datasets by user name and its variables. Document type declarations are refused.

class QIODevice;
class TfrxReport;

class TfrxReportStreamer {
public:
    static void Save(const TfrxReport& report, QIODevice& stream);
    /// Replaces the report's definition; EfrxReportError for a malformed or foreign document.
    static void Load(TfrxReport& report, QIODevice& stream);
};
