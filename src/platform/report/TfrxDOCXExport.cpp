/*
 * Turns prepared report pages into a DOCX file. Export first has DocumentWriter stream the main
 * document, which collects the pictures as PNG data on the way, then adds the fixed package parts
 * and a relationship list sized by the number of pictures, and zips it all with libzip. Text
 * objects become paragraph frames placed on the page, pictures become anchored drawings and lines
 * VML shapes, with one section per page. Picture numbers tie the document, the relationships and
 * the media file names together, so Write has to finish before the relationships are built.
 */
#include "platform/report/TfrxDOCXExport.h"

#include "platform/report/TfrxTextMetrics.h"

#include <QBuffer>
#include <QXmlStreamWriter>
#include <memory>
#include <zip.h>

namespace {

const QString W = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
constexpr double kEmuPerUnit = 9525.0; // 914400 EMU per inch, 96 units per inch

int Twips(double units) {
    return int(units * frTwipsPerUnit + 0.5);
}
// An A4 width of 210 mm is about 793.70 units, which gives 11906 twips.
int TwipsMM(double mm) {
    return Twips(MMToUnits(mm));
}
// QColor yields "#rrggbb"; WordprocessingML wants the six digits without the hash, which WriteLine
// puts back for VML.
QString Hex(TColor c) {
    return frxColor(c).name(QColor::HexRgb).mid(1).toUpper();
}

/// Text as XML allows it: control characters other than tab and line breaks are dropped.
QString XmlSafe(const QString& s) {
    QString out;
    out.reserve(s.size());
    // Carriage returns are dropped too, so CR LF text still splits cleanly at the LF in
    // WriteTextFrame. A control character let through would make the XML ill-formed.
    for (QChar c : s)
        if (c.unicode() >= 0x20 || c == '\t' || c == '\n') out += c;
    return out;
}

// Deleter for an archive that was not closed successfully: zip_discard frees the handle and drops
// the pending changes, so an exception in Export writes nothing.
struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};

// Writes the main document part in one forward pass. An instance serves a single Write call,
// because Document, Images and shapeId are not reset.
class DocumentWriter {
public:
    QByteArray Document;
    // The position decides both the relationship id and the file name: index 0 is rIdImage1 and
    // image1.png. An image drawn on two pages is stored twice.
    QList<QByteArray> Images; // word/media/image<i+1>.png

    void Write(const TfrxPreparedPages& pages) {
        // The buffer lives only as long as this call, so the helpers that write to x work only
        // from within Write.
        QBuffer buffer(&Document);
        buffer.open(QIODevice::WriteOnly);
        x.setDevice(&buffer);
        x.writeStartDocument(QStringLiteral("1.0"), true);
        // Namespaces declared before the root element land on it with these prefixes. Without them
        // the stream writer would make up a prefix wherever it meets an undeclared namespace.
        x.writeNamespace(W, QStringLiteral("w"));
        x.writeNamespace(
            QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
            QStringLiteral("r"));
        x.writeNamespace(
            QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"),
            QStringLiteral("wp"));
        x.writeNamespace(QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main"),
                         QStringLiteral("a"));
        x.writeNamespace(QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture"),
                         QStringLiteral("pic"));
        x.writeNamespace(QStringLiteral("urn:schemas-microsoft-com:vml"), QStringLiteral("v"));
        x.writeStartElement(W, QStringLiteral("document"));
        x.writeStartElement(W, QStringLiteral("body"));
        TfrxPreparedPage blank;
        // A report without pages still gets one: count becomes 1 and the blank page supplies paper
        // size and margins.
        const int count = std::max(1, pages.Count());
        for (int i = 0; i < count; ++i) {
            const TfrxPreparedPage& page = pages.Count() ? pages.Page(i) : blank;
            // Text comes first, in paragraphs of its own. It has to precede the page's own
            // paragraph, since that one closes the section and anything after it belongs to the
            // next page.
            for (const TfrxPreparedObject& o : page.Objects)
                if (o.Kind == TfrxPreparedObject::pkText) WriteTextFrame(o);
            // The page's own paragraph carries its pictures and lines and, but for the last page,
            // ends its section.
            x.writeStartElement(W, QStringLiteral("p"));
            // A section's properties sit in its last paragraph, except for the final section,
            // whose properties stand directly in the body. With three pages, i = 0 and 1 write
            // theirs here and i = 2 after its paragraph.
            if (i + 1 < count) {
                x.writeStartElement(W, QStringLiteral("pPr"));
                WriteSection(page);
                x.writeEndElement();
            }
            // One loop for both kinds keeps their order in the list, so a later object gets a
            // higher shapeId. A picture without an image is skipped and uses up no number.
            for (const TfrxPreparedObject& o : page.Objects) {
                if (o.Kind == TfrxPreparedObject::pkPicture && !o.Image.isNull()) WritePicture(o);
                if (o.Kind == TfrxPreparedObject::pkLine) WriteLine(o);
            }
            x.writeEndElement();
            // The body's own section properties have to be its last element.
            if (i + 1 == count) WriteSection(page);
        }
        x.writeEndElement();
        x.writeEndElement();
        x.writeEndDocument();
    }

private:
    QXmlStreamWriter x;
    // Shared by pictures and lines as stacking number, and for pictures also as drawing id. It is
    // raised before use, so the first shape gets 1.
    int shapeId = 0;

    // Writes an element without content, with element and attributes both in the w namespace as
    // WordprocessingML expects. An empty list gives a bare switch such as b or br.
    void Empty(const QString& name, std::initializer_list<std::pair<const char*, QString>> attributes) {
        x.writeStartElement(W, name);
        for (const auto& [key, value] : attributes)
            x.writeAttribute(W, QString::fromLatin1(key), value);
        x.writeEndElement();
    }

    void WriteSection(const TfrxPreparedPage& page) {
        x.writeStartElement(W, QStringLiteral("sectPr"));
        x.writeStartElement(W, QStringLiteral("pgSz"));
        x.writeAttribute(W, QStringLiteral("w"), QString::number(TwipsMM(page.PaperWidth)));
        x.writeAttribute(W, QStringLiteral("h"), QString::number(TwipsMM(page.PaperHeight)));
        // Width and height are written as they stand, and the orientation is only added to them:
        // 297 x 210 mm gives 16838 x 11906 twips and landscape. Square paper gets no mark.
        if (page.PaperWidth > page.PaperHeight)
            x.writeAttribute(W, QStringLiteral("orient"), QStringLiteral("landscape"));
        x.writeEndElement();
        // Frames, pictures and lines are placed from the page edge, so the margins only bound the
        // flow of the page's own paragraph.
        Empty(QStringLiteral("pgMar"), {{"top", QString::number(TwipsMM(page.TopMargin))},
                                        {"right", QString::number(TwipsMM(page.RightMargin))},
                                        {"bottom", QString::number(TwipsMM(page.BottomMargin))},
                                        {"left", QString::number(TwipsMM(page.LeftMargin))},
                                        {"header", QStringLiteral("0")},
                                        {"footer", QStringLiteral("0")},
                                        {"gutter", QStringLiteral("0")}});
        x.writeEndElement();
    }

    void WriteBorder(const char* side, const TfrxPreparedObject& o) {
        // Border widths count in eighths of a point and a unit is 0.75 pt, hence the factor 6: 1
        // unit gives 6. Widths below 0.25 units are raised to 2, a quarter point.
        Empty(QString::fromLatin1(side), {{"val", QStringLiteral("single")},
                                          {"sz", QString::number(std::max(2, int(o.FrameWidth * 6 + 0.5)))},
                                          {"space", QStringLiteral("0")},
                                          {"color", Hex(o.FrameColor)}});
    }

    // Builds a paragraph that framePr lifts out of the text flow. The schema fixes the order of
    // the paragraph properties: framePr, pBdr, shd, spacing, ind, jc. A new property has to go in
    // at its proper place.
    void WriteTextFrame(const TfrxPreparedObject& o) {
        x.writeStartElement(W, QStringLiteral("p"));
        x.writeStartElement(W, QStringLiteral("pPr"));
        // The exact height rule keeps the box at the object's height however much text it holds.
        Empty(QStringLiteral("framePr"), {{"w", QString::number(Twips(o.Rect.width()))},
                                          {"h", QString::number(Twips(o.Rect.height()))},
                                          {"hRule", QStringLiteral("exact")},
                                          {"wrap", QStringLiteral("around")},
                                          {"hAnchor", QStringLiteral("page")},
                                          {"vAnchor", QStringLiteral("page")},
                                          {"x", QString::number(Twips(o.Rect.left()))},
                                          {"y", QString::number(Twips(o.Rect.top()))}});
        if (o.Frame) {
            x.writeStartElement(W, QStringLiteral("pBdr"));
            // The schema wants top, left, bottom, right, which is not the order of the flag
            // values. A Frame of 12, ftTop | ftBottom, writes two borders.
            if (o.Frame & ftTop) WriteBorder("top", o);
            if (o.Frame & ftLeft) WriteBorder("left", o);
            if (o.Frame & ftBottom) WriteBorder("bottom", o);
            if (o.Frame & ftRight) WriteBorder("right", o);
            x.writeEndElement();
        }
        // The clear pattern shows just the fill colour. With clNone the element is left out and
        // the frame stays unshaded.
        if (o.Fill != clNone)
            Empty(
                QStringLiteral("shd"),
                {{"val", QStringLiteral("clear")}, {"color", QStringLiteral("auto")}, {"fill", Hex(o.Fill)}});
        // Frames have no vertical alignment: the free height goes above the text.
        double free = std::max(0.0, o.Rect.height() - frxTextHeight(o));
        // A box 40 units high with 16 units of text has 24 free: vaCenter puts 12 above the text,
        // vaBottom 24, vaTop none. Text taller than the box starts at the top, as free never goes
        // below 0.
        const double before = o.VAlign == vaCenter ? free / 2 : o.VAlign == vaBottom ? free : 0;
        Empty(QStringLiteral("spacing"), {{"before", QString::number(Twips(before + o.GapY))},
                                          {"after", QStringLiteral("0")},
                                          {"line", QStringLiteral("240")},
                                          {"lineRule", QStringLiteral("auto")}});
        Empty(QStringLiteral("ind"),
              {{"left", QString::number(Twips(o.GapX))}, {"right", QString::number(Twips(o.GapX))}});
        // Indexed by TfrxHAlign, so the entries have to follow the order of that enum; haBlock
        // becomes "both", Word's justified text.
        static const char* jc[] = {"left", "right", "center", "both"};
        Empty(QStringLiteral("jc"), {{"val", QString::fromLatin1(jc[o.HAlign])}});
        x.writeEndElement(); // pPr
        // Breaks and tabs need elements of their own. The text A, tab, B, newline, C gives one run
        // with t, tab, t and a second run with br, t.
        const QStringList lines = XmlSafe(o.Text).split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            x.writeStartElement(W, QStringLiteral("r"));
            // Run properties have to be the first child of a run, so the break comes after them.
            WriteRunProperties(o);
            if (i > 0) Empty(QStringLiteral("br"), {});
            const QStringList pieces = lines[i].split('\t');
            for (int j = 0; j < pieces.size(); ++j) {
                if (j > 0) Empty(QStringLiteral("tab"), {});
                // Neighbouring tabs leave an empty piece between them; its tab is already written,
                // so only the text element is skipped.
                if (pieces[j].isEmpty()) continue;
                x.writeStartElement(W, QStringLiteral("t"));
                // Without this Word drops the blanks at both ends of a piece.
                x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                x.writeCharacters(pieces[j]);
                x.writeEndElement();
            }
            x.writeEndElement();
        }
        x.writeEndElement(); // p
    }

    void WriteRunProperties(const TfrxPreparedObject& o) {
        x.writeStartElement(W, QStringLiteral("rPr"));
        const QString family = o.Font.family();
        Empty(QStringLiteral("rFonts"), {{"ascii", family}, {"hAnsi", family}, {"cs", family}});
        if (o.Font.bold()) Empty(QStringLiteral("b"), {});
        if (o.Font.italic()) Empty(QStringLiteral("i"), {});
        if (o.Font.strikeOut()) Empty(QStringLiteral("strike"), {});
        // Word insists on the schema's order of run properties.
        Empty(QStringLiteral("color"), {{"val", Hex(o.FontColor)}});
        // Sizes are in half points, rounded: 8.25 pt gives 17. The lower bound of 2, one point,
        // keeps the value positive.
        const QString halfPoints = QString::number(std::max(2, int(o.Font.pointSizeF() * 2 + 0.5)));
        Empty(QStringLiteral("sz"), {{"val", halfPoints}});
        // Complex scripts such as Arabic and Hebrew take their size from szCs and ignore sz.
        Empty(QStringLiteral("szCs"), {{"val", halfPoints}});
        if (o.Font.underline()) Empty(QStringLiteral("u"), {{"val", QStringLiteral("single")}});
        x.writeEndElement();
    }

    void WritePicture(const TfrxPreparedObject& o) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        o.Image.save(&buffer, "PNG");
        Images.append(png);
        // Taken after the append, so it counts from 1 like DocumentRelations and the media names
        // in Export.
        const int index = int(Images.size());
        const QString rid = QStringLiteral("rIdImage%1").arg(index);
        // The picture fills its box the way the preview draws it.
        QSizeF size = o.Rect.size();
        // For a 50 x 50 image in a 200 x 100 box: stretched with its ratio kept it becomes 100 x
        // 100, stretched without it 200 x 100, and unstretched it stays 50 x 50, one pixel
        // counting as one unit.
        if (o.Stretched && o.KeepAspectRatio) {
            size = o.Image.size();
            size.scale(o.Rect.size(), Qt::KeepAspectRatio);
        } else if (!o.Stretched) {
            size = o.Image.size();
        }
        const QString cx = QString::number(qint64(size.width() * kEmuPerUnit));
        const QString cy = QString::number(qint64(size.height() * kEmuPerUnit));
        const QString wp =
            QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
        const QString a = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
        const QString pic = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture");
        const QString r =
            QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
        const QString id = QString::number(++shapeId);
        x.writeStartElement(W, QStringLiteral("r"));
        x.writeStartElement(W, QStringLiteral("drawing"));
        x.writeStartElement(wp, QStringLiteral("anchor"));
        for (const char* attr : {"distT", "distB", "distL", "distR"})
            x.writeAttribute(QString::fromLatin1(attr), QStringLiteral("0"));
        // With 0 here the simplePos element below is ignored, yet the schema still demands it.
        x.writeAttribute(QStringLiteral("simplePos"), QStringLiteral("0"));
        x.writeAttribute(QStringLiteral("relativeHeight"), id);
        // Puts the picture behind the text, so that text frames lying over it stay readable.
        x.writeAttribute(QStringLiteral("behindDoc"), QStringLiteral("1"));
        x.writeAttribute(QStringLiteral("locked"), QStringLiteral("0"));
        x.writeAttribute(QStringLiteral("layoutInCell"), QStringLiteral("1"));
        x.writeAttribute(QStringLiteral("allowOverlap"), QStringLiteral("1"));
        // writeEmptyElement leaves the tag open for the writeAttribute calls that follow, and
        // takes no writeEndElement. An extra one would close the anchor too early.
        x.writeEmptyElement(wp, QStringLiteral("simplePos"));
        x.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
        x.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
        for (const auto& [axis, rel, pos] : {std::tuple{"positionH", "page", o.Rect.left()},
                                             std::tuple{"positionV", "page", o.Rect.top()}}) {
            x.writeStartElement(wp, QString::fromLatin1(axis));
            x.writeAttribute(QStringLiteral("relativeFrom"), QString::fromLatin1(rel));
            // Offsets are whole EMUs from the page edge: 96 units give 914400, one inch.
            x.writeTextElement(wp, QStringLiteral("posOffset"), QString::number(qint64(pos * kEmuPerUnit)));
            x.writeEndElement();
        }
        // The anchor's children have a fixed order too: simplePos, the two positions, extent, the
        // wrapping, docPr, then the graphic.
        x.writeEmptyElement(wp, QStringLiteral("extent"));
        x.writeAttribute(QStringLiteral("cx"), cx);
        x.writeAttribute(QStringLiteral("cy"), cy);
        x.writeEmptyElement(wp, QStringLiteral("wrapNone"));
        x.writeEmptyElement(wp, QStringLiteral("docPr"));
        x.writeAttribute(QStringLiteral("id"), id);
        x.writeAttribute(QStringLiteral("name"), QStringLiteral("Picture %1").arg(id));
        x.writeStartElement(a, QStringLiteral("graphic"));
        x.writeStartElement(a, QStringLiteral("graphicData"));
        x.writeAttribute(QStringLiteral("uri"), pic);
        x.writeStartElement(pic, QStringLiteral("pic"));
        x.writeStartElement(pic, QStringLiteral("nvPicPr"));
        x.writeEmptyElement(pic, QStringLiteral("cNvPr"));
        x.writeAttribute(QStringLiteral("id"), id);
        x.writeAttribute(QStringLiteral("name"), QStringLiteral("image%1.png").arg(index));
        x.writeEmptyElement(pic, QStringLiteral("cNvPicPr"));
        x.writeEndElement();
        x.writeStartElement(pic, QStringLiteral("blipFill"));
        x.writeEmptyElement(a, QStringLiteral("blip"));
        // Has to match an id written by DocumentRelations, or Word cannot find the image data.
        x.writeAttribute(r, QStringLiteral("embed"), rid);
        x.writeStartElement(a, QStringLiteral("stretch"));
        // Spreads the bitmap over the whole shape, so the size worked out above alone decides
        // whether the ratio is kept.
        x.writeEmptyElement(a, QStringLiteral("fillRect"));
        x.writeEndElement();
        x.writeEndElement();
        x.writeStartElement(pic, QStringLiteral("spPr"));
        x.writeStartElement(a, QStringLiteral("xfrm"));
        x.writeEmptyElement(a, QStringLiteral("off"));
        x.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
        x.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
        x.writeEmptyElement(a, QStringLiteral("ext"));
        x.writeAttribute(QStringLiteral("cx"), cx);
        x.writeAttribute(QStringLiteral("cy"), cy);
        x.writeEndElement();
        x.writeStartElement(a, QStringLiteral("prstGeom"));
        x.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
        x.writeEmptyElement(a, QStringLiteral("avLst"));
        x.writeEndElement();
        x.writeEndElement(); // spPr
        x.writeEndElement(); // pic
        x.writeEndElement(); // graphicData
        x.writeEndElement(); // graphic
        x.writeEndElement(); // anchor
        x.writeEndElement(); // drawing
        x.writeEndElement(); // r
    }

    void WriteLine(const TfrxPreparedObject& o) {
        const QString v = QStringLiteral("urn:schemas-microsoft-com:vml");
        // VML takes points, 72 to the inch against 96 units: 100 units become "75.00pt".
        // QString::number writes a decimal point whatever the locale.
        auto pt = [](double units) { return QString::number(units * 0.75, 'f', 2) + QStringLiteral("pt"); };
        x.writeStartElement(W, QStringLiteral("r"));
        x.writeStartElement(W, QStringLiteral("pict"));
        x.writeEmptyElement(v, QStringLiteral("line"));
        x.writeAttribute(QStringLiteral("style"),
                         QStringLiteral("position:absolute;mso-position-horizontal-relative:page;"
                                        "mso-position-vertical-relative:page;z-index:%1")
                             .arg(++shapeId));
        // The line runs from the top left to the bottom right corner of the object's box.
        x.writeAttribute(QStringLiteral("from"), pt(o.Rect.left()) + ',' + pt(o.Rect.top()));
        x.writeAttribute(QStringLiteral("to"), pt(o.Rect.right()) + ',' + pt(o.Rect.bottom()));
        x.writeAttribute(QStringLiteral("strokecolor"), '#' + Hex(o.FrameColor));
        x.writeAttribute(QStringLiteral("strokeweight"), pt(o.FrameWidth));
        x.writeEndElement();
        x.writeEndElement();
    }
};

// Parts get their type by extension or by an override for their path. The two overrides are needed
// because the xml default only says plain XML; a new kind of part needs an entry here.
QByteArray ContentTypes() {
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
        "</Types>");
}

// Leads a reader from the package root to the main document; the target has to match the entry
// name in Export.
QByteArray PackageRelations() {
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>");
}

QByteArray DocumentRelations(int images) {
    QByteArray xml = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rIdStyles\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/>");
    // Targets are relative to the word folder, so media/image1.png is the entry
    // word/media/image1.png. A single arg call fills both places of %1.
    for (int i = 1; i <= images; ++i)
        xml += QStringLiteral(
                   "<Relationship Id=\"rIdImage%1\" "
                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                   "Target=\"media/image%1.png\"/>")
                   .arg(i)
                   .toUtf8();
    return xml + "</Relationships>";
}

// The default size of 20 half points, 10 pt, applies where a run sets none; the runs of text
// frames bring their own font and size.
QByteArray Styles() {
    // Paragraphs without spacing of their own, so that frames hold just their text.
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>"
        "<w:sz w:val=\"20\"/></w:rPr></w:rPrDefault>"
        "<w:pPrDefault><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
        "</w:pPr></w:pPrDefault></w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name "
        "w:val=\"Normal\"/></w:style>"
        "</w:styles>");
}

} // namespace

void TfrxDOCXExport::Export(const TfrxPreparedPages& pages) {
    if (FileName().isEmpty()) throw EfrxReportError(QStringLiteral("No file name for the DOCX export"));
    DocumentWriter writer;
    writer.Write(pages);

    QList<std::pair<QByteArray, QByteArray>> entries = {
        {"[Content_Types].xml", ContentTypes()},
        {"_rels/.rels", PackageRelations()},
        {"word/document.xml", writer.Document},
        {"word/styles.xml", Styles()},
        {"word/_rels/document.xml.rels", DocumentRelations(int(writer.Images.size()))}};
    // The list counts from 0 and the names from 1, in step with the relationship ids.
    for (int i = 0; i < writer.Images.size(); ++i)
        entries.append({QStringLiteral("word/media/image%1.png").arg(i + 1).toUtf8(), writer.Images[i]});

    int error = 0;
    // ZIP_TRUNCATE makes libzip ignore what an existing file holds, so no old entries survive. The
    // new content is written only by zip_close.
    std::unique_ptr<zip_t, ZipDiscard> archive(
        zip_open(FileName().toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive) throw EfrxReportError(QStringLiteral("Cannot write the file %1").arg(FileName()));
    // The buffers stay alive in `entries` until the archive is closed.
    for (const auto& [name, data] : entries) {
        // The final 0 tells libzip not to free the bytes, which belong to the QByteArray.
        zip_source_t* source =
            zip_source_buffer(archive.get(), data.constData(), zip_uint64_t(data.size()), 0);
        if (!source ||
            zip_file_add(archive.get(), name.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // A successful zip_file_add hands the source to the archive; after a failure it still
            // belongs to the caller and has to be freed here.
            if (source) zip_source_free(source);
            throw EfrxReportError(QStringLiteral("Cannot write the file %1").arg(FileName()));
        }
    }
    // The data is compressed and written here, so a full disk shows up at this point. A failed
    // close leaves the handle open, and the deleter then discards it.
    if (zip_close(archive.get()) != 0)
        throw EfrxReportError(QStringLiteral("Cannot write the file %1").arg(FileName()));
    // The successful close has already freed the handle; letting go of it keeps the deleter from
    // freeing it again.
    archive.release();
}
