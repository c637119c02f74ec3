/*
 * Builds the tables of a demo database in memory: companies, users, organisation trees, employees,
 * contracts, physical locations and notes, as column names with rows of values. GenerateDemoData
 * creates a Generator, whose Run fills the tables in a fixed order from the constant lists and
 * from the two CompanyPlan descriptions. Organisation leaves a company's tree in a CompanyState,
 * People picks working units from it and adds contracts, and Locations places those units in
 * buildings and assigns contracts to them. The steps draw from one shared Rng, so a draw added or
 * removed early on changes the values that follow it. Rows carry no column names, which means the
 * values have to be appended in the order of the table's column list.
 */
#include "DemoData.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include "platform/rtl/Variants.h"

namespace {

// splitmix64: small, fast and the same on every platform, unlike the standard distributions.
class Rng {
public:
    // The arithmetic is unsigned, so it wraps modulo 2^64 by definition, and the added constant
    // gives seed 0 a non-zero starting state.
    explicit Rng(quint64 seed) : FState(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    quint64 Next() {
        // The state moves on by a constant and the mixing below works on a copy, so a result
        // depends on the seed and on how many draws came before it. That is why the order of draws
        // matters throughout the generator.
        quint64 z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// 0 .. n-1 (0 when n <= 0).
    int Below(int n) { return n <= 0 ? 0 : int(Next() % quint64(n)); }
    // Both ends are included: Between(1, 3) is 1 + Below(3), so 1, 2 or 3. When hi is below lo,
    // Below gets a count of 0 or less and the result is lo, without a draw being used up.
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
    // Below(100) gives 0 to 99, so 0 percent is never true and 100 percent always is. A call uses
    // one draw whatever the outcome, but a call skipped by a short-circuit uses none.
    bool Chance(int percent) { return Below(100) < percent; }
    // The array size is deduced from the argument, so lists can grow without a count to maintain.
    // Repeating an item in a list raises its odds, which several lists here rely on.
    template <typename T, size_t N> const T& Pick(const T (&items)[N]) { return items[Below(int(N))]; }

private:
    quint64 FState;
};

// The string literals hold accented Spanish text in UTF-8; reading them as Latin-1 would turn one
// accented letter into two wrong ones. Plain ASCII codes go through fromLatin1 instead.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Also the code of the first entry in DemoUsers; the two have to agree, or the audit columns would
// name a user that GN_USUAR does not hold.
const QString kDemoUser = QStringLiteral("ADMIN");
const QString kProgram = QStringLiteral("ZPelmar");

// Every row of the demo was written by the administrator some time in 2024.
QDateTime StampTime(Rng& rng) {
    // Days 0 to 299 after 8 January 2024 run to 2 November 2024, and the seconds keep the time
    // between 07:00:00 and 17:59:59. The two draws are separate, so rows written one after another
    // do not have rising stamps.
    return QDateTime(QDate(2024, 1, 8).addDays(rng.Below(300)), QTime(7, 0).addSecs(rng.Below(11 * 3600)));
}

// Gives the values for the three columns that WithAudit puts in front, in the same order. A table
// whose columns come from WithAudit needs this at the head of its rows, otherwise the values shift
// by three columns.
QVariantList Audit(Rng& rng) {
    return {kDemoUser, StampTime(rng), QStringLiteral("A")};
}

// Putting the audit columns first moves a table's own columns to index 3 onwards;
// ContactAndCapacity counts on this when it reads SO_UBIEM rows by position.
QStringList WithAudit(const QStringList& columns) {
    return QStringList{"ACT_USUA", "ACT_HORA", "ACT_ESTA"} + columns;
}

// A deque keeps references to earlier tables valid while later ones are added.
using Tables = std::deque<DemoTable>;

// Adds the table without looking for one of the same name. It suits steps that run once; steps
// that run per company go through Generator::Table, which would find the table on the second
// company.
DemoTable& NewTable(Tables& tables, const QString& name, const QStringList& columns) {
    tables.push_back(DemoTable{name, columns, {}});
    return tables.back();
}

// ---------------------------------------------------------------------------------------------
// Places
// ---------------------------------------------------------------------------------------------

struct Country {
    // Referred to by Pais in kDivisions and by Country in the company plans.
    int Code;
    const char* Name;
};
const Country kCountries[] = {
    {1, "Colombia"}, {2, "Ecuador"}, {3, "Perú"},      {4, "Venezuela"}, {5, "Panamá"},
    {6, "México"},   {7, "Chile"},   {8, "Argentina"}, {9, "España"},    {10, "Estados Unidos"},
};

// A row of the political division: municipality 0 names a department, locality 0 a municipality.
struct Division {
    // The four codes together form the key, from widest to narrowest. {1, 5, 0, 0} is Antioquia,
    // {1, 5, 1, 0} its municipality Medellín and {1, 5, 1, 14} the locality El Poblado inside
    // Medellín, so a municipality code means nothing without its department and country.
    int Pais, Dpto, Mpio, Loca;
    const char* Name;
};
// The branches in Plans refer to rows of this list by department and municipality, and locations
// store those codes. Removing a row used by a branch would leave its locations pointing to a place
// that GN_DIVIP does not have.
const Division kDivisions[] = {
    // Colombia: departments and municipalities with their national codes.
    {1, 5, 0, 0, "Antioquia"},
    {1, 5, 1, 0, "Medellín"},
    {1, 5, 88, 0, "Bello"},
    {1, 5, 266, 0, "Envigado"},
    {1, 5, 360, 0, "Itagüí"},
    {1, 5, 615, 0, "Rionegro"},
    {1, 5, 631, 0, "Sabaneta"},
    {1, 5, 45, 0, "Apartadó"},
    {1, 5, 1, 1, "Popular"},
    {1, 5, 1, 4, "Aranjuez"},
    {1, 5, 1, 7, "Robledo"},
    {1, 5, 1, 10, "La Candelaria"},
    {1, 5, 1, 11, "Laureles-Estadio"},
    {1, 5, 1, 14, "El Poblado"},
    {1, 5, 1, 15, "Guayabal"},
    {1, 5, 1, 16, "Belén"},
    {1, 8, 0, 0, "Atlántico"},
    {1, 8, 1, 0, "Barranquilla"},
    {1, 8, 758, 0, "Soledad"},
    {1, 8, 433, 0, "Malambo"},
    {1, 8, 573, 0, "Puerto Colombia"},
    {1, 11, 0, 0, "Bogotá D.C."},
    {1, 11, 1, 0, "Bogotá D.C."},
    {1, 11, 1, 1, "Usaquén"},
    {1, 11, 1, 2, "Chapinero"},
    {1, 11, 1, 3, "Santa Fe"},
    {1, 11, 1, 4, "San Cristóbal"},
    {1, 11, 1, 7, "Bosa"},
    {1, 11, 1, 8, "Kennedy"},
    {1, 11, 1, 9, "Fontibón"},
    {1, 11, 1, 10, "Engativá"},
    {1, 11, 1, 11, "Suba"},
    {1, 11, 1, 12, "Barrios Unidos"},
    {1, 11, 1, 13, "Teusaquillo"},
    {1, 11, 1, 16, "Puente Aranda"},
    {1, 11, 1, 17, "La Candelaria"},
    {1, 11, 1, 19, "Ciudad Bolívar"},
    {1, 13, 0, 0, "Bolívar"},
    {1, 13, 1, 0, "Cartagena de Indias"},
    {1, 13, 430, 0, "Magangué"},
    {1, 13, 836, 0, "Turbaco"},
    {1, 15, 0, 0, "Boyacá"},
    {1, 15, 1, 0, "Tunja"},
    {1, 15, 238, 0, "Duitama"},
    {1, 15, 759, 0, "Sogamoso"},
    {1, 17, 0, 0, "Caldas"},
    {1, 17, 1, 0, "Manizales"},
    {1, 17, 174, 0, "Chinchiná"},
    {1, 25, 0, 0, "Cundinamarca"},
    {1, 25, 754, 0, "Soacha"},
    {1, 25, 175, 0, "Chía"},
    {1, 25, 899, 0, "Zipaquirá"},
    {1, 25, 269, 0, "Facatativá"},
    {1, 25, 290, 0, "Fusagasugá"},
    {1, 25, 473, 0, "Mosquera"},
    {1, 41, 0, 0, "Huila"},
    {1, 41, 1, 0, "Neiva"},
    {1, 41, 551, 0, "Pitalito"},
    {1, 47, 0, 0, "Magdalena"},
    {1, 47, 1, 0, "Santa Marta"},
    {1, 50, 0, 0, "Meta"},
    {1, 50, 1, 0, "Villavicencio"},
    {1, 50, 6, 0, "Acacías"},
    {1, 52, 0, 0, "Nariño"},
    {1, 52, 1, 0, "Pasto"},
    {1, 52, 356, 0, "Ipiales"},
    {1, 54, 0, 0, "Norte de Santander"},
    {1, 54, 1, 0, "Cúcuta"},
    {1, 54, 498, 0, "Ocaña"},
    {1, 63, 0, 0, "Quindío"},
    {1, 63, 1, 0, "Armenia"},
    {1, 63, 130, 0, "Calarcá"},
    {1, 66, 0, 0, "Risaralda"},
    {1, 66, 1, 0, "Pereira"},
    {1, 66, 170, 0, "Dosquebradas"},
    {1, 68, 0, 0, "Santander"},
    {1, 68, 1, 0, "Bucaramanga"},
    {1, 68, 276, 0, "Floridablanca"},
    {1, 68, 307, 0, "Girón"},
    {1, 68, 547, 0, "Piedecuesta"},
    {1, 68, 81, 0, "Barrancabermeja"},
    {1, 73, 0, 0, "Tolima"},
    {1, 73, 1, 0, "Ibagué"},
    {1, 73, 268, 0, "Espinal"},
    {1, 76, 0, 0, "Valle del Cauca"},
    {1, 76, 1, 0, "Cali"},
    {1, 76, 520, 0, "Palmira"},
    {1, 76, 109, 0, "Buenaventura"},
    {1, 76, 834, 0, "Tuluá"},
    {1, 76, 892, 0, "Yumbo"},
    {1, 76, 364, 0, "Jamundí"},
    {1, 76, 111, 0, "Guadalajara de Buga"},
    {1, 76, 1, 2, "Comuna 2 - Santa Mónica"},
    {1, 76, 1, 17, "Comuna 17 - El Ingenio"},
    {1, 76, 1, 19, "Comuna 19 - San Fernando"},
    // Ecuador: provinces and cantons; parishes of Quito and Guayaquil as localities.
    {2, 1, 0, 0, "Azuay"},
    {2, 1, 1, 0, "Cuenca"},
    {2, 1, 2, 0, "Gualaceo"},
    {2, 7, 0, 0, "El Oro"},
    {2, 7, 1, 0, "Machala"},
    {2, 9, 0, 0, "Guayas"},
    {2, 9, 1, 0, "Guayaquil"},
    {2, 9, 7, 0, "Durán"},
    {2, 9, 16, 0, "Samborondón"},
    {2, 9, 1, 1, "Tarqui"},
    {2, 9, 1, 2, "Ximena"},
    {2, 9, 1, 3, "Febres Cordero"},
    {2, 10, 0, 0, "Imbabura"},
    {2, 10, 1, 0, "Ibarra"},
    {2, 10, 4, 0, "Otavalo"},
    {2, 11, 0, 0, "Loja"},
    {2, 11, 1, 0, "Loja"},
    {2, 13, 0, 0, "Manabí"},
    {2, 13, 1, 0, "Portoviejo"},
    {2, 13, 8, 0, "Manta"},
    {2, 17, 0, 0, "Pichincha"},
    {2, 17, 1, 0, "Quito"},
    {2, 17, 2, 0, "Cayambe"},
    {2, 17, 5, 0, "Rumiñahui"},
    {2, 17, 1, 1, "Iñaquito"},
    {2, 17, 1, 2, "Cumbayá"},
    {2, 17, 1, 3, "La Mariscal"},
    {2, 17, 1, 4, "Chillogallo"},
    {2, 18, 0, 0, "Tungurahua"},
    {2, 18, 1, 0, "Ambato"},
    // Perú: a department with its provinces.
    {3, 15, 0, 0, "Lima"},
    {3, 15, 1, 0, "Lima"},
    {3, 15, 8, 0, "Huaral"},
};

// Complement is "N" for the kinds of road and "S" for what follows the street part, such as a
// floor or an office.
struct Nomenclature {
    const char* Code;
    const char* Name;
    const char* Complement;
};
// CodedAddress takes its road types and complements from codes in this list, and Locations appends
// "PI". A new code used there belongs here as well, so that the coded addresses can be looked up.
const Nomenclature kNomenclature[] = {
    {"AC", "AVENIDA CALLE", "N"}, {"AK", "AVENIDA CARRERA", "N"},
    {"AU", "AUTOPISTA", "N"},     {"AV", "AVENIDA", "N"},
    {"CL", "CALLE", "N"},         {"CQ", "CIRCULAR", "N"},
    {"CT", "CARRETERA", "N"},     {"DG", "DIAGONAL", "N"},
    {"KR", "CARRERA", "N"},       {"KM", "KILÓMETRO", "N"},
    {"TV", "TRANSVERSAL", "N"},   {"VT", "VARIANTE", "N"},
    {"AP", "APARTAMENTO", "S"},   {"BG", "BODEGA", "S"},
    {"BL", "BLOQUE", "S"},        {"BRR", "BARRIO", "S"},
    {"CA", "CASA", "S"},          {"CONJ", "CONJUNTO", "S"},
    {"ED", "EDIFICIO", "S"},      {"ET", "ETAPA", "S"},
    {"IN", "INTERIOR", "S"},      {"LC", "LOCAL", "S"},
    {"MZ", "MANZANA", "S"},       {"OF", "OFICINA", "S"},
    {"PI", "PISO", "S"},          {"TO", "TORRE", "S"},
    {"URB", "URBANIZACIÓN", "S"},
};

// An address in the coded nomenclature: type, numbers, letters, quadrant, optional complement.
QString CodedAddress(Rng& rng, bool complement) {
    // CL and KR stand twice among the nine entries, so calles and carreras come up twice as often
    // as the other types.
    static const char* kTypes[] = {"CL", "KR", "AV", "DG", "TV", "AK", "AC", "KR", "CL"};
    static const char* kLetters[] = {"A", "B", "C", "D", "E", "F"};
    static const char* kComplements[] = {"OF", "PI", "BG", "LC", "TO", "IN"};
    // The parts are gathered in a list and joined at the end, so an optional part that is left out
    // leaves no double space. A result may read "CL 26 68 B 45 PI 407": road and number, crossing
    // with its letter, plate number, then the complement.
    QStringList parts{QString::fromLatin1(rng.Pick(kTypes)), QString::number(rng.Between(1, 170))};
    if (rng.Chance(30)) parts << QString::fromLatin1(rng.Pick(kLetters));
    if (rng.Chance(5)) parts << QStringLiteral("Bis");
    if (rng.Chance(8)) parts << QStringLiteral("SUR");
    parts << QString::number(rng.Between(1, 120));
    if (rng.Chance(20)) parts << QString::fromLatin1(rng.Pick(kLetters));
    parts << QString::number(rng.Between(1, 99));
    if (rng.Chance(6)) parts << QStringLiteral("ESTE");
    // The flag is tested first, so without complements no draw is made for them. The number looks
    // like a door on a floor: floor 4 and door 7 give 4 * 100 + 7 = 407, within a range of 101 to
    // 1220.
    if (complement && rng.Chance(60))
        parts << QString::fromLatin1(rng.Pick(kComplements))
              << QString::number(rng.Between(1, 12) * 100 + rng.Between(1, 20));
    return parts.join(QLatin1Char(' '));
}

// Address as free text, for companies whose plan does not use the coded nomenclature. The result
// has the form "Av. Amazonas N34-120 y Calle Colón".
QString FreeAddress(Rng& rng) {
    static const char* kStreets[] = {
        "Av. Amazonas",  "Av. 9 de Octubre",  "Av. de los Shyris",         "Calle Bolívar",
        "Av. República", "Calle Sucre",       "Av. Francisco de Orellana", "Av. Remigio Crespo",
        "Calle Larga",   "Av. 6 de Diciembre"};
    static const char* kCross[] = {"Av. Naciones Unidas", "Calle Juan León Mera", "Av. Quito",
                                   "Calle Colón",         "Av. Eloy Alfaro",      "Calle Chile"};
    // Just the middle piece goes through arg; the street names are joined on from outside, so
    // their text is not scanned for place markers.
    return U(rng.Pick(kStreets)) +
           QStringLiteral(" N%1-%2 y ").arg(rng.Between(10, 80)).arg(rng.Between(10, 250)) +
           U(rng.Pick(kCross));
}

// ---------------------------------------------------------------------------------------------
// People
// ---------------------------------------------------------------------------------------------

const char* const kMaleNames[] = {
    "José",     "Juan",      "Carlos", "Luis",   "Andrés",       "Jorge",      "Diego",      "Alejandro",
    "Santiago", "Sebastián", "Camilo", "Felipe", "Óscar",        "Hernán",     "Julián",     "Mauricio",
    "Ricardo",  "Fernando",  "Iván",   "Jesús",  "Miguel Ángel", "Juan David", "Juan Pablo", "Nicolás",
    "Esteban",  "Ramón",     "Héctor", "Germán", "Álvaro",       "Joaquín",    "Martín",     "Rubén",
    "Víctor",   "Wilson",    "Édgar",  "Simón"};
const char* const kFemaleNames[] = {
    "María",   "Ana",       "Luisa",    "Carolina", "Paola",      "Natalia",        "Andrea",    "Diana",
    "Sofía",   "Valentina", "Camila",   "Daniela",  "Mónica",     "Claudia",        "Ángela",    "Lucía",
    "Beatriz", "Gloria",    "Patricia", "Sandra",   "María José", "María Fernanda", "Ana María", "Luz Marina",
    "Inés",    "Marisol",   "Yolanda",  "Liliana",  "Verónica",   "Adriana",        "Juliana",   "Catalina",
    "Rocío",   "Elena",     "Jimena",   "Noemí"};
const char* const kSurnames[] = {
    "Gómez",   "Rodríguez", "Martínez",    "García",   "López",    "Hernández", "González", "Pérez",
    "Sánchez", "Ramírez",   "Torres",      "Díaz",     "Rojas",    "Vargas",    "Moreno",   "Gutiérrez",
    "Jiménez", "Muñoz",     "Castro",      "Álvarez",  "Ruiz",     "Romero",    "Suárez",   "Ortiz",
    "Castaño", "Peña",      "Núñez",       "Ospina",   "Quintero", "Zuluaga",   "Cárdenas", "Montaño",
    "Benítez", "Patiño",    "Ibáñez",      "Londoño",  "Restrepo", "Velásquez", "Cañas",    "Giraldo",
    "Mejía",   "Salazar",   "Aristizábal", "Bermúdez", "Córdoba",  "Chávez",    "Ordóñez"};

// Draws a name from the list for the sex given and, for about a third of the single names, tries
// to add a second one from the same list.
QString FirstName(Rng& rng, bool female) {
    const char* const* pool = female ? kFemaleNames : kMaleNames;
    // Taken from the list actually chosen; pool is a bare pointer and no longer knows its length.
    const int size = female ? int(std::size(kFemaleNames)) : int(std::size(kMaleNames));
    QString name = U(pool[rng.Below(size)]);
    // Names that are already double, such as "Juan David", stay as they are and use no draw for
    // the chance.
    if (!name.contains(QLatin1Char(' ')) && rng.Chance(35)) {
        const QString second = U(pool[rng.Below(size)]);
        // A second name equal to the first, or double itself, is dropped instead of drawn again.
        // "Juan" with "Carlos" gives "Juan Carlos", while "Juan" with "Juan Pablo" stays "Juan",
        // so the share of double names ends up a little under 35 percent.
        if (second != name && !second.contains(QLatin1Char(' '))) name += QLatin1Char(' ') + second;
    }
    return name;
}

// Two independent picks, so both surnames can turn out the same.
QString Surnames(Rng& rng) {
    return U(rng.Pick(kSurnames)) + QLatin1Char(' ') + U(rng.Pick(kSurnames));
}

// Mailbox-safe spelling: accents dropped, lower case, first word of each name.
QString MailPart(const QString& text) {
    QString out;
    // Form D splits an accented letter into its base letter and a combining mark above code 127.
    // The filter then drops the mark and keeps the letter: "Núñez" becomes "nunez", and "Miguel
    // Ángel" gives "miguel" because the text is cut at the first space.
    for (QChar ch : text.section(QLatin1Char(' '), 0, 0).normalized(QString::NormalizationForm_D))
        if (ch.unicode() < 128 && ch.isLetter()) out += ch.toLower();
    return out;
}

// ---------------------------------------------------------------------------------------------
// Companies and their organisation
// ---------------------------------------------------------------------------------------------

struct Branch {
    const char* Name;
    // Department and municipality codes as in kDivisions, under the country of the plan.
    int Dpto, Mpio, Loca;
    // One of the zone codes in the same plan's Zones list.
    const char* Zone;
    const char* Building;
};

struct CostCentre {
    // Stays below 1000, because Locations combines it with a dependency index into one key modulo
    // 1000. Code 990 is treated as closed and code 10 as general management elsewhere in the
    // generator.
    int Code;
    const char* Name;
};

// One kind of organisation unit under a branch: its level-2 value and its level-3 children, each
// with the cost centre its people are charged to, and level-4 (and level-5) sections.
struct Section {
    const char* Name;
    // May be empty, in which case the section itself is the leaf where people work.
    std::vector<const char*> Shifts; // level 5
};
struct Department {
    const char* Name;
    // Passed on unchanged to the nodes of the sections and shifts below the department, so it has
    // to be a code from the plan's CostCentres.
    int CostCentre;
    std::vector<Section> Sections; // level 4
};
struct Division2 {
    const char* Name;
    // Runs from 0 to 4 in the plans. It selects the positions that suit the unit and also sets how
    // heavily the unit is staffed.
    int Category; // index into the position groups
    std::vector<Department> Departments;
};

struct Position {
    const char* Code;
    const char* Name;
    // 0 to 5, the bounds of the table of pools in People. Category 5 marks general management,
    // which no division uses.
    int Category;
    // How many times the position enters its category's pool: weight 14 is drawn fourteen times as
    // often as weight 1. Zero keeps it out of the draw altogether.
    int Weight;
    // Both limits are included in the draw. For company 1 they are divided by 1000, drawn and
    // multiplied back, so they should be whole thousands: 1300000 to 1800000 gives 1300 to 1800
    // thousand pesos. For the other company the amount is drawn as it stands.
    int MinSalary;
    int MaxSalary;
};

// Describes one company completely, so the generating steps mostly read their differences from
// here. The plans are filled by position, so a field added or moved changes the meaning of the
// values after it in both of them.
struct CompanyPlan {
    // Besides being the company's key, code 1 selects peso salaries, the larger share of employees
    // and locations, and the extra tree of Organisation.
    int Code;
    const char* Initials;
    const char* Name;
    // A double because 1790012345001 does not fit in 32 bits; a double holds whole numbers exactly
    // up to 2^53.
    double Nit;
    int Country;
    const char* Address;
    const char* Phone;
    bool Default;
    const char* Unit;
    const char* Units;
    const char* Cents;
    const char* Closing;
    const char* CentsFormat;
    quint8 LogoR, LogoG, LogoB;
    const char* TreeName;
    // Order matters: the first branch is the head office, with all the divisions, and the first
    // two are staffed more heavily than the rest.
    std::vector<Branch> Branches;
    std::vector<Division2> Divisions;
    std::vector<CostCentre> CostCentres;
    std::vector<std::pair<const char*, const char*>> Zones;
    // In company 1 the general manager has to be the last entry, because People finds the position
    // by taking the last index.
    std::vector<Position> Positions;
    const char* Nationality;
    const char* Document;
    // Starting point of the identity numbers. The first employee gets this plus 1 to IdStep, so
    // for company 1 a number from 10000001 to 10001800.
    double FirstId;
    int IdStep;
    // Chooses between CodedAddress and FreeAddress for employees and locations alike. It agrees
    // with the UBIDIREC rows in Programs, where country 1 has "S" and country 2 has "N".
    bool Coded; // addresses in the street nomenclature
};

// The position of a plan in the result is also the index of its CompanyState, so the companies
// have to be processed in this order in the later steps.
std::vector<CompanyPlan> Plans() {
    std::vector<CompanyPlan> plans;
    // Company 1 is the large one: five branches and a tree that reaches level 5 through the three
    // shifts of the packing line. Its zone codes are listed again in the UBIZONAS value in
    // Programs, so a change to one calls for a change to the other.
    plans.push_back(CompanyPlan{
        1,
        "INANDINAS",
        "Industrias Andinas de Alimentos S.A.",
        890903407.0,
        1,
        "CL 26 68 B 45 PI 4",
        "(601) 742 1100",
        true,
        "PESO",
        "PESOS",
        "CENTAVOS",
        "MCTE",
        "$U",
        0x1F,
        0x5C,
        0x99,
        "Estructura Organizacional 2024",
        {{"Seccional Bogotá", 11, 1, 13, "1", "Edificio Torre Andina"},
         {"Seccional Medellín", 5, 1, 14, "4", "Centro Empresarial El Poblado"},
         {"Seccional Cali", 76, 1, 19, "3", "Edificio Pacífico Real"},
         {"Seccional Barranquilla", 8, 1, 0, "5", "Parque Industrial Caribe"},
         {"Seccional Bucaramanga", 68, 1, 0, "6", "Torre Cañaveral"}},
        {{"Gerencia Administrativa y Financiera",
          0,
          {{"Departamento de Contabilidad", 110, {}},
           {"Departamento de Tesorería", 120, {}},
           {"Departamento de Tecnología", 610, {{"Soporte a Usuarios", {}}, {"Infraestructura", {}}}}}},
         {"Gerencia de Talento Humano",
          1,
          {{"Departamento de Nómina", 210, {}},
           {"Departamento de Salud Ocupacional",
            220,
            {{"Seguridad Industrial", {}}, {"Medicina Preventiva", {}}}},
           {"Departamento de Selección y Desarrollo", 210, {}}}},
         {"Gerencia Comercial",
          2,
          {{"Ventas Institucionales", 310, {}},
           {"Ventas Canal Tradicional", 310, {{"Supermercados", {}}, {"Tiendas de Barrio", {}}}},
           {"Mercadeo y Publicidad", 320, {}}}},
         {"Gerencia de Operaciones",
          3,
          {{"Planta de Producción",
            410,
            {{"Línea de Empaque", {"Turno Mañana", "Turno Tarde", "Turno Noche"}},
             {"Línea de Procesamiento", {}},
             {"Línea de Panadería", {}}}},
           {"Aseguramiento de Calidad", 420, {}},
           {"Mantenimiento Industrial", 430, {}}}},
         {"Gerencia de Logística",
          4,
          {{"Centro de Distribución", 510, {{"Despachos", {}}, {"Inventarios", {}}}},
           {"Compras y Abastecimiento", 520, {}}}}},
        {{10, "Gerencia General"},
         {110, "Contabilidad y Finanzas"},
         {120, "Tesorería"},
         {210, "Talento Humano"},
         {220, "Salud Ocupacional y Seguridad Industrial"},
         {310, "Ventas Nacionales"},
         {320, "Mercadeo"},
         {410, "Producción Planta"},
         {420, "Control de Calidad"},
         {430, "Mantenimiento"},
         {510, "Logística y Distribución"},
         {520, "Compras"},
         {610, "Tecnología de la Información"},
         {990, "Proyecto Cerrado Planta Norte"}},
        {{"1", "Zona Centro"},
         {"2", "Zona Norte"},
         {"3", "Zona Sur Occidente"},
         {"4", "Zona Antioquia"},
         {"5", "Zona Caribe"},
         {"6", "Zona Oriente"}},
        {{"AUX01", "Auxiliar Contable", 0, 6, 1600000, 2400000},
         {"ANA01", "Analista Financiero", 0, 3, 3200000, 5200000},
         {"TEC01", "Técnico de Soporte", 0, 3, 2000000, 3000000},
         {"JEF01", "Jefe Administrativo", 0, 1, 6500000, 9500000},
         {"ANN01", "Analista de Nómina", 1, 4, 2800000, 4200000},
         {"PSI01", "Psicóloga de Selección", 1, 2, 3000000, 4500000},
         {"SST01", "Profesional SST", 1, 2, 3500000, 5000000},
         {"ENF01", "Enfermera Ocupacional", 1, 2, 2600000, 3600000},
         {"JTH01", "Jefe de Talento Humano", 1, 1, 7000000, 10000000},
         {"VEN01", "Asesor Comercial", 2, 8, 1800000, 3200000},
         {"MER01", "Mercaderista", 2, 5, 1400000, 1900000},
         {"KAM01", "Ejecutivo de Cuentas Clave", 2, 2, 4500000, 7500000},
         {"GCO01", "Gerente Regional de Ventas", 2, 1, 9000000, 14000000},
         {"OPE01", "Operario de Producción", 3, 14, 1300000, 1800000},
         {"OPE02", "Operario de Empaque", 3, 10, 1300000, 1700000},
         {"SUP01", "Supervisor de Turno", 3, 2, 3000000, 4200000},
         {"CAL01", "Inspector de Calidad", 3, 3, 2200000, 3200000},
         {"MEC01", "Técnico de Mantenimiento", 3, 3, 2200000, 3400000},
         {"JPL01", "Jefe de Planta", 3, 1, 8000000, 12000000},
         {"BOD01", "Auxiliar de Bodega", 4, 8, 1300000, 1800000},
         {"CON01", "Conductor", 4, 4, 1600000, 2300000},
         {"COM01", "Comprador", 4, 2, 3000000, 4500000},
         {"JLO01", "Jefe de Logística", 4, 1, 7000000, 10000000},
         {"GER01", "Gerente General", 5, 0, 25000000, 30000000}},
        "COLOMBIANA",
        "CC",
        10000000.0,
        1800,
        true});
    // Salaries here are in dollars and therefore small numbers, the tree stops at level 4, and
    // addresses are free text. The peso thresholds that People applies to salaries are far above
    // these ranges.
    plans.push_back(
        CompanyPlan{2,
                    "PACIFICO",
                    "Comercializadora del Pacífico Ecuador S.A.",
                    1790012345001.0,
                    2,
                    "Av. Amazonas N34-120 y Av. República",
                    "(02) 298 4400",
                    false,
                    "DOLAR",
                    "DOLARES",
                    "CENTAVOS",
                    "",
                    "U/100",
                    0x2E,
                    0x8B,
                    0x57,
                    "Organigrama Ecuador",
                    {{"Sucursal Quito", 17, 1, 1, "1", "Edificio Plaza Iñaquito"},
                     {"Sucursal Guayaquil", 9, 1, 1, "2", "Centro Comercial del Río"},
                     {"Sucursal Cuenca", 1, 1, 0, "3", "Edificio Las Américas"}},
                    {{"Administración",
                      0,
                      {{"Contabilidad y Finanzas", 110, {}},
                       {"Talento Humano", 210, {{"Nómina", {}}, {"Bienestar", {}}}}}},
                     {"Comercial", 2, {{"Ventas Costa", 310, {}}, {"Ventas Sierra", 320, {}}}},
                     {"Operaciones y Bodega",
                      4,
                      {{"Bodega Central", 510, {{"Recepción de Mercadería", {}}, {"Despacho", {}}}}}}},
                    {{10, "Gerencia"},
                     {110, "Administración y Finanzas"},
                     {210, "Talento Humano"},
                     {310, "Ventas Costa"},
                     {320, "Ventas Sierra"},
                     {510, "Bodega y Distribución"}},
                    {{"1", "Zona Sierra"}, {"2", "Zona Costa"}, {"3", "Zona Austro"}},
                    {{"CON01", "Contador", 0, 2, 900, 1500},
                     {"ASI01", "Asistente Administrativo", 0, 3, 500, 800},
                     {"NOM01", "Analista de Nómina", 1, 2, 800, 1200},
                     {"VEN01", "Vendedor", 2, 8, 480, 900},
                     {"SUP01", "Supervisor de Ventas", 2, 2, 1100, 1700},
                     {"BOD01", "Bodeguero", 4, 6, 470, 650},
                     {"CHO01", "Chofer", 4, 3, 520, 750},
                     {"JBO01", "Jefe de Bodega", 4, 1, 1300, 1900}},
                    "ECUATORIANA",
                    "CI",
                    1700000000.0,
                    40,
                    false});
    return plans;
}

// A small 24-bit bitmap for the report header: the company colour with a light band and a dark
// frame, a file every image viewer opens.
QByteArray Logo(quint8 r, quint8 g, quint8 b) {
    const int width = 120, height = 60;
    // Rows of a BMP are padded to a multiple of four bytes. At 120 pixels, 360 + 3 = 363 is cut
    // back to 360, so no padding is needed; a width of 121 would give 363 bytes padded to 364.
    const int rowSize = (width * 3 + 3) & ~3;
    const int dataSize = rowSize * height;
    // The 54 bytes are a 14-byte file header plus a 40-byte information header. Filling with zeros
    // also sets the fields not written below, among them compression, where 0 means uncompressed
    // pixels.
    QByteArray bmp(54 + dataSize, '\0');
    // BMP numbers are little-endian. Writing them byte by byte gives the same file whatever the
    // byte order of the machine.
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&](int at, quint16 v) {
        bmp[at] = char(v & 0xFF);
        bmp[at + 1] = char(v >> 8);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // File size: 54 + 360 * 60 = 21654 bytes.
    put32(2, quint32(bmp.size()));
    // Offset of the first pixel, right after the two headers.
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    // A positive height means that the rows are stored from the bottom up, so y = 0 below is the
    // lowest line of the picture.
    put32(22, quint32(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, quint32(dataSize));
    // Resolution in pixels per metre, about 72 per inch, for both directions.
    put32(38, 2835);
    put32(42, 2835);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            quint8 pr = r, pg = g, pb = b;
            // The frame is tested before the band, so the band ends at the frame and does not run
            // over it.
            if (x < 3 || y < 3 || x >= width - 3 || y >= height - 3) {
                pr = pg = pb = 0x20;
            } else if (y > height / 2 - 6 && y < height / 2 + 6) {
                // Keeps a quarter of the distance to white, which gives a light tint of the same
                // hue. For a component of 31, (255 - 31) / 4 is 56 and the result is 199.
                pr = quint8(255 - (255 - r) / 4);
                pg = quint8(255 - (255 - g) / 4);
                pb = quint8(255 - (255 - b) / 4);
            }
            // The offset uses rowSize and not width * 3, so it stays right if a width that needs
            // padding is chosen.
            const int at = 54 + y * rowSize + x * 3;
            // Pixels in a 24-bit BMP are stored as blue, green, red.
            bmp[at] = char(pb);
            bmp[at + 1] = char(pg);
            bmp[at + 2] = char(pr);
        }
    }
    return bmp;
}

// A node of the organisation tree as generated, with what contracts and locations need.
struct Node {
    // Number of the node within its company, counted from 1. It equals the index in
    // CompanyState::Nodes plus one, which is how a parent is found from its number.
    int Rmt = 0;
    // Rmt of the parent, or 0 for a branch at the top of the tree.
    int Parent = 0;
    int Level = 0;
    int Code = 0;
    // Index into the plan's Branches, not a code.
    int Branch = 0;
    int Category = 0;
    int CostCentre = 0;
    bool Usable = true; // active and admits movements, with every ancestor too
    // Level codes from the top down to this node, indexed by level, with index 0 unused and 0
    // below the node's own level. The first shift in company 1 has 1001, 2004, 3010, 4007, 5001,
    // 0, 0 at levels 1 to 7, and these go straight into COD_NIV1 to COD_NIV7.
    int Path[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Holds until addNode attaches a child to the node.
    bool Leaf = true;
    // Number of times a working leaf enters the draw in People. It is category factor times branch
    // factor: production in the first branch gets 4 * 3 = 12, administration in the third gets 1 *
    // 1 = 1.
    int Weight = 1;
};

struct Contract {
    double Employee;
    QString Number;
    // Counted from 0, so one less than the Rmt of the node.
    int Dependency; // index into the company's nodes
    // The centre actually charged, which can differ from the node's own. Locations matches on
    // both, so it has to be the value written to the contract row.
    int CostCentre;
    bool Active;
};

struct Location {
    // Counted from 1 within the company, in step with the order of the rows added to SO_UBIFI.
    int Rmt;
    int Dependency;
    int CostCentre;
};

// Catalogue of level values of one tree: a value per distinct name and level, codes level*1000+k
// so that a code names one level value across the whole tree.
class Catalogue {
public:
    // Returns the code already given to this name at this level, or registers a new one. In
    // company 1 "Departamento de Contabilidad" is the first name at level 3 and gets 3001, and the
    // same department under another branch gets 3001 again. More than 999 names at one level would
    // run into the codes of the next.
    int CodeOf(int level, const QString& name) {
        for (const auto& e : FEntries)
            if (e.Level == level && e.Name == name) return e.Code;
        const int code = level * 1000 + 1 +
                         int(std::count_if(FEntries.begin(), FEntries.end(),
                                           [&](const Entry& e) { return e.Level == level; }));
        FEntries.push_back({level, code, name});
        return code;
    }
    struct Entry {
        int Level;
        int Code;
        QString Name;
    };
    // Entries stay in the order in which they were first asked for, and GN_NIVEL is written in
    // that order.
    const std::vector<Entry>& Entries() const { return FEntries; }

private:
    std::vector<Entry> FEntries;
};

class Generator {
public:
    // The generator keeps its tables and states between steps, so an object is meant for a single
    // Run; a second one would append everything again.
    explicit Generator(const DemoOptions& options) : FOptions(options), FRng(options.Seed) {}

    // The order is a dependency chain: People needs the trees from Organisation, Locations needs
    // the contracts from People, and Notes needs the first active employee. People is finished for
    // all companies before Locations starts, so the locations option does not affect the draws for
    // people.
    QList<DemoTable> Run() {
        FPlans = Plans();
        Places();
        Companies();
        Users();
        Programs();
        for (auto& plan : FPlans)
            Organisation(plan);
        // The index pairs a plan with the state that Organisation stored for it.
        for (size_t i = 0; i < FPlans.size(); ++i)
            People(FPlans[i], int(i));
        for (size_t i = 0; i < FPlans.size(); ++i)
            Locations(FPlans[i], int(i));
        Notes();
        return QList<DemoTable>(FTables.begin(), FTables.end());
    }

private:
    struct CompanyState {
        std::vector<Node> Nodes;
        std::vector<Contract> Contracts;
        std::vector<Location> Locations;
        // Identity number of the first employee with an active contract; 0 stands for none, which
        // is possible because real numbers start above FirstId.
        double FirstActiveEmployee = 0;
    };

    // Writes the three reference lists that do not depend on a company: countries, political
    // division and address nomenclature.
    void Places() {
        Rng& rng = FRng;
        auto& paise = NewTable(FTables, "GN_PAISE", WithAudit({"COD_PAIS", "NOM_PAIS"}));
        for (const auto& c : kCountries)
            paise.Rows.append(Audit(rng) + QVariantList{c.Code, U(c.Name)});
        auto& divip = NewTable(FTables, "GN_DIVIP",
                               WithAudit({"COD_PAIS", "COD_DPTO", "COD_MPIO", "COD_LOCA", "NOM_MPIO"}));
        for (const auto& d : kDivisions)
            divip.Rows.append(Audit(rng) + QVariantList{d.Pais, d.Dpto, d.Mpio, d.Loca, U(d.Name)});
        auto& nomen = NewTable(FTables, "GN_NOMEN", WithAudit({"COD_NOME", "NOM_NOME", "NOM_ADIC"}));
        for (const auto& n : kNomenclature)
            nomen.Rows.append(Audit(rng) + QVariantList{QString::fromLatin1(n.Code), U(n.Name),
                                                        QString::fromLatin1(n.Complement)});
    }

    // Writes one row per plan, with the logo generated as image bytes in BMP_REPO.
    void Companies() {
        auto& empre = NewTable(
            FTables, "GN_EMPRE",
            WithAudit({"COD_EMPR", "INI_EMPR", "NOM_EMPR", "NIT_EMPR", "PAI_EMPR", "DIR_EMPR", "TEL_EMPR",
                       "EMP_DEFA", "BMP_REPO", "UNI_DADE", "UNI_DADS", "CEN_TAVO", "TER_MINA", "FOR_CTVO"}));
        for (const auto& p : FPlans)
            empre.Rows.append(Audit(FRng) + QVariantList{p.Code, U(p.Initials), U(p.Name), p.Nit, p.Country,
                                                         U(p.Address), U(p.Phone), p.Default ? "S" : "N",
                                                         Logo(p.LogoR, p.LogoG, p.LogoB), U(p.Unit),
                                                         U(p.Units), U(p.Cents), U(p.Closing),
                                                         U(p.CentsFormat)});
    }

    struct DemoUser {
        const char* Code;
        const char* Name;
        int Language;
        const char* Mailbox;
        // Company codes from Plans; they become one GN_UEMPR row each, and an empty list leaves
        // the user without a company.
        std::vector<int> Companies;
        const char* Type; // empty: no rights in the module's program
        const char* Flags;
    };

    // Covers ordinary and borderline accounts: INVITADO has a company but no rights, SINEMPR has
    // rights but no company, and TRADUC has a language other than 0.
    static std::vector<DemoUser> DemoUsers() {
        return {
            {"ADMIN", "Administrador del Sistema", 0, "admin@andinas.example", {1, 2}, "C", "SSSSSSSSS"},
            {"CONSULTA", "Consulta Gerencial", 0, "", {1}, "C", "NNNSSNNNN"},
            {"DIGITA", "Digitadora de Salud Ocupacional", 0, "", {1}, "D", "NNNNNSNSN"},
            {"AUDITOR", "Auditoría Interna", 0, "auditoria@andinas.example", {1, 2}, "A", "NNNSSNNNN"},
            {"QUITO", "Coordinadora Regional Quito", 0, "quito@pacifico.example", {2}, "C", "SSSSSNNNN"},
            {"OPERADOR",
             "Analista de Salud Ocupacional",
             0,
             "salud.ocupacional@andinas.example",
             {1},
             "C",
             "SSNSSSNNN"},
            {"TRADUC", "Usuario de Traducción", 2, "", {1}, "C", "SSSSSNNNN"},
            {"INVITADO", "Invitado sin Permisos", 0, "", {1}, "", ""},
            {"SINEMPR", "Usuario sin Empresas", 0, "", {}, "C", "SSSSSNNNN"},
        };
    }

    void Users() {
        auto& usuar =
            NewTable(FTables, "GN_USUAR",
                     WithAudit({"COD_USUA", "NOM_USUA", "COD_LANG", "IND_ACTI", "USU_MBOX", "PAS_MBOX"}));
        auto& uempr = NewTable(FTables, "GN_UEMPR", WithAudit({"COD_USUA", "COD_EMPR"}));
        // This table has no audit columns, so its rows are appended without Audit.
        auto& permi = NewTable(FTables, "SV_PERMI", {"COD_USUA", "COD_PROG", "TIP_USUA", "FLA_PERM"});
        for (const auto& u : DemoUsers()) {
            const QString code = QString::fromLatin1(u.Code);
            const QString mailbox = QString::fromLatin1(u.Mailbox);
            // A missing mailbox is stored as null, not as an empty text.
            usuar.Rows.append(Audit(FRng) + QVariantList{code, U(u.Name), u.Language, "A",
                                                         mailbox.isEmpty() ? Null() : QVariant(mailbox),
                                                         QStringLiteral("")});
            for (int company : u.Companies)
                uempr.Rows.append(Audit(FRng) + QVariantList{code, company});
            // Looks at the first character, so an empty type means that no permission row is
            // written for the user.
            if (*u.Type)
                permi.Rows.append(
                    {code, kProgram, QString::fromLatin1(u.Type), QString::fromLatin1(u.Flags)});
        }
        // The administrator also manages the programs the location form links to.
        for (const char* program : {"ZGnCcost", "ZNmUbifi", "ZBiEmple"})
            permi.Rows.append({kDemoUser, QString::fromLatin1(program), "C", "SSSSSSSSS"});
    }

    // Writes the program list and the settings around it: the setting names per program, their
    // values, a web service entry and two checking rules.
    void Programs() {
        struct Program {
            const char* Code;
            const char* Name;
        };
        const Program programs[] = {
            {"ZPelmar", "Salud Ocupacional - Ubicación Física"},
            {"ZGnCcost", "Centros de Costo"},
            {"ZNmUbifi", "Zonas de Nómina"},
            {"ZBiEmple", "Datos Básicos del Empleado"},
            {"ZNmContr", "Contratos de Trabajo"},
            {"ZGnArbol", "Árboles Organizacionales"},
            {"ZGnDivip", "División Política"},
            {"ZGnNomen", "Nomenclatura de Direcciones"},
            {"ZGnUsuar", "Usuarios del Sistema"},
        };
        auto& progr =
            NewTable(FTables, "GN_PROGR", WithAudit({"COD_PROG", "NOM_PROG", "RUT_PROG", "RTF_HELP"}));
        // The program code doubles as its path entry and, with an extension added, as its help
        // file name.
        for (const auto& p : programs) {
            const QString code = QString::fromLatin1(p.Code);
            progr.Rows.append(Audit(FRng) +
                              QVariantList{code, U(p.Name), code, code + QStringLiteral(".rtf")});
        }

        auto& ddigi = NewTable(FTables, "GN_DDIGI", WithAudit({"COD_PROG", "COD_VARI"}));
        // These names have to match the Code values in the flags list below, which hold the values
        // for them.
        for (const char* v : {"UBIDIREC", "UBIZONAS", "UBICARGA"})
            ddigi.Rows.append(Audit(FRng) + QVariantList{kProgram, QString::fromLatin1(v)});
        ddigi.Rows.append(Audit(FRng) + QVariantList{"ZBiEmple", "EMPFOTOS"});

        auto& digif = NewTable(FTables, "GN_DIGIF",
                               WithAudit({"COD_VARI", "EMP_VARI", "PAI_VARI", "DES_VARI", "VAL_VARI"}));
        struct Flag {
            const char* Code;
            int Company, Country;
            const char* Description;
            const char* Value;
        };
        // A setting can have several rows that differ by company and country: UBIDIREC has one for
        // country 1 and one for country 2, both with company 0, whereas UBIZONAS is tied to
        // company 1 with country 0.
        const Flag flags[] = {
            {"UBIDIREC", 0, 1, "Exige la dirección de la ubicación en la nomenclatura codificada de calles.",
             "S"},
            {"UBIDIREC", 0, 2, "La dirección de la ubicación se escribe libremente.", "N"},
            {"UBIZONAS", 1, 0, "Zonas de nómina disponibles para las ubicaciones de la empresa.",
             "1,2,3,4,5,6"},
            {"UBICARGA", 0, 0, "Indicador de los contratos que carga el botón Cargar Empleados.", "A"},
            {"EMPFOTOS", 0, 0, "Carpeta de las fotografías de los empleados.", "Fotos"},
        };
        for (const auto& f : flags)
            digif.Rows.append(Audit(FRng) + QVariantList{QString::fromLatin1(f.Code), f.Company, f.Country,
                                                         U(f.Description), QString::fromLatin1(f.Value)});

        auto& webse =
            NewTable(FTables, "GN_WEBSE", WithAudit({"TIP_SERV", "RMT_WEBS", "NOM_WEBS", "WES_URLU"}));
        webse.Rows.append(Audit(FRng) + QVariantList{"EML", 1, U("Servicio de traducción de la interfaz"),
                                                     "http://127.0.0.1:8085/ZWsTolvo.svc"});

        auto& regla = NewTable(FTables, "GN_REGLA",
                               WithAudit({"FOR_REGL", "RMT_REGL", "NOM_REGL", "IND_ACTI", "SQL_REGL"}));
        // The active rule counts locations without a cost centre. Locations writes a cost centre
        // into all its rows, so on the generated data the count is 0.
        regla.Rows.append(Audit(FRng) + QVariantList{kProgram, 1,
                                                     U("Toda ubicación debe tener centro de costos"), "S",
                                                     "SELECT COUNT(*) FROM SO_UBIFI WHERE COD_CCOS IS NULL"});
        // The inactive rule has no statement, so the list also contains a row with a null
        // SQL_REGL.
        regla.Rows.append(Audit(FRng) +
                          QVariantList{kProgram, 2, U("Ubicaciones sin empleados asignados"), "N", Null()});
    }

    // Builds the organisation tree of one company, writing GN_ANIVE rows as it goes, and keeps the
    // nodes for People and Locations. The tree and level lists come last, since they need the
    // final depth and the complete catalogue.
    void Organisation(const CompanyPlan& plan) {
        CompanyState state;
        Rng& rng = FRng;
        // Tables shared by the companies are fetched with Table, so the second company adds to the
        // rows of the first.
        auto& ccost = Table("GN_CCOST", WithAudit({"COD_EMPR", "COD_CCOS", "NOM_CCOS", "IND_ACTI"}));
        // Centre 990 is written with "I" and the others with "A"; People leaves the same code out
        // when it spreads contracts.
        for (const auto& cc : plan.CostCentres)
            ccost.Rows.append(Audit(rng) +
                              QVariantList{plan.Code, cc.Code, U(cc.Name), cc.Code == 990 ? "I" : "A"});
        auto& zones = Table("NM_UBIFI", WithAudit({"COD_EMPR", "COD_UBIF", "NOM_UBIF"}));
        for (const auto& z : plan.Zones)
            zones.Rows.append(Audit(rng) + QVariantList{plan.Code, z.first, U(z.second)});

        auto& arbol = Table(
            "GN_ARBOL", WithAudit({"COD_EMPR", "COD_ARBO", "IDE_ARBO", "NOM_ARBO", "CAN_NIVE", "CAP_FIJA"}));
        auto& nivel = Table("GN_NIVEL", WithAudit({"COD_EMPR", "COD_ARBO", "IDE_ARBO", "NUM_NIVE", "COD_NIVE",
                                                   "IDE_NIVE", "NOM_NIVE"}));
        auto& anive =
            Table("GN_ANIVE", WithAudit({"COD_EMPR", "COD_ARBO", "IDE_ARBO", "RMT_ANIV", "RMT_ANTE",
                                         "NUM_NIVE", "COD_NIVE", "IDE_NIVE", "EST_ACTI", "PER_MOVI"}));

        // Lives for one call, so code numbering starts afresh for each company.
        Catalogue catalogue;
        int depth = 0;
        // States of the "not inactive" test: null, "N" and blank all count as active.
        auto activeState = [&]() -> QVariant {
            // Of the ten outcomes, 0 to 6 give null, 7 and 8 give "N", and 9 gives a blank: about
            // 70, 20 and 10 percent.
            const int r = rng.Below(10);
            return r < 7 ? Null() : (r < 9 ? QVariant(QStringLiteral("N")) : QVariant(QStringLiteral(" ")));
        };
        // Adds one node and its GN_ANIVE row and returns the node's Rmt, which the caller passes
        // as parent for the children. A parent therefore has to exist before its children, and 0
        // stands for no parent.
        auto addNode = [&](int parent, int level, const QString& name, int branch, int category,
                           int costCentre, bool inactive = false, bool noMovements = false) {
            Node n;
            n.Rmt = int(state.Nodes.size()) + 1;
            n.Parent = parent;
            n.Level = level;
            n.Code = catalogue.CodeOf(level, name);
            n.Branch = branch;
            n.Category = category;
            n.CostCentre = costCentre;
            if (parent) {
                // This reference is used up before the push_back below, which may move the nodes
                // to new memory.
                Node& p = state.Nodes[size_t(parent - 1)];
                p.Leaf = false;
                // Copying the whole path first and then setting the own level leaves the
                // ancestors' codes above it.
                std::copy(std::begin(p.Path), std::end(p.Path), std::begin(n.Path));
                n.Usable = p.Usable;
            }
            n.Path[level] = n.Code;
            // Starts from the parent's value, so one unusable ancestor makes the whole branch
            // below it unusable even if the nodes there are marked active themselves.
            n.Usable = n.Usable && !inactive && !noMovements;
            depth = std::max(depth, level);
            anive.Rows.append(Audit(rng) +
                              QVariantList{plan.Code, 1, "BI", n.Rmt, parent, level, n.Code, 1,
                                           inactive ? QVariant(QStringLiteral("S")) : activeState(),
                                           noMovements ? "N" : "S"});
            state.Nodes.push_back(n);
            return n.Rmt;
        };

        // Walks the plan as branch, division, department, section and shift, at levels 1 to 5. A
        // node is always added before what lies under it, as addNode requires.
        for (size_t b = 0; b < plan.Branches.size(); ++b) {
            const int branch = addNode(0, 1, U(plan.Branches[b].Name), int(b), 0, 0);
            for (size_t d = 0; d < plan.Divisions.size(); ++d) {
                const auto& division = plan.Divisions[d];
                // Small branches leave some divisions out; the first branch has them all.
                if (b > 0 && d > 0 && rng.Chance(20)) continue;
                // The first division is kept in all branches, so a branch is never left without
                // children.
                const int div = addNode(branch, 2, U(division.Name), int(b), division.Category, 0);
                for (const auto& dept : division.Departments) {
                    if (b > 0 && !dept.Sections.empty() && rng.Chance(25)) {
                        // Here the department works as one unit.
                        addNode(div, 3, U(dept.Name), int(b), division.Category, dept.CostCentre);
                        continue;
                    }
                    const int dep = addNode(div, 3, U(dept.Name), int(b), division.Category, dept.CostCentre);
                    // A department without sections skips this loop and stays a leaf, which makes
                    // it a place of work.
                    for (const auto& section : dept.Sections) {
                        const int sec =
                            addNode(dep, 4, U(section.Name), int(b), division.Category, dept.CostCentre);
                        for (const char* shift : section.Shifts)
                            addNode(sec, 5, U(shift), int(b), division.Category, dept.CostCentre);
                    }
                }
            }
        }
        // Units the picker must hide: a closed department (inactive, with a child that is therefore
        // unreachable) and an archive that admits no movements.
        const int firstDivision = state.Nodes[1].Rmt;
        // The parent is the second node added, which is the first division of the first branch and
        // has Rmt 2. The last argument marks the unit itself as inactive.
        const int closed =
            addNode(firstDivision, 3, U("Departamento de Archivo Central (cerrado)"), 0, 0, 110, true);
        // Added with no flag of its own; it becomes unusable through its parent.
        addNode(closed, 4, U("Correspondencia"), 0, 0, 110);
        // The two flags are positional: false for inactive, then true for no movements. The unit
        // is active but still not usable.
        addNode(firstDivision, 3, U("Archivo Histórico"), 0, 0, 110, false, true);
        // Heavier staffing of production lines and sales, and of the first two (main) branches.
        for (auto& n : state.Nodes)
            n.Weight = (n.Category == 3 ? 4 : (n.Category == 2 ? 3 : (n.Category == 4 ? 2 : 1))) *
                       (n.Branch == 0 ? 3 : (n.Branch == 1 ? 2 : 1));

        // Written after the nodes because depth is the deepest level reached: 5 for company 1 and
        // 4 for company 2.
        arbol.Rows.append(Audit(rng) + QVariantList{plan.Code, 1, "BI", U(plan.TreeName), depth, "S"});
        for (const auto& e : catalogue.Entries())
            nivel.Rows.append(Audit(rng) + QVariantList{plan.Code, 1, "BI", e.Level, e.Code, 1, e.Name});
        // The nodes of this second tree go to the tables but not into the state, so no contract or
        // location refers to them.
        if (plan.Code == 1) {
            // The structure before the 2024 reorganisation: kept, no longer used for data capture.
            arbol.Rows.append(Audit(rng) +
                              QVariantList{plan.Code, 2, "BI", U("Estructura Organizacional 2019"), 2, "N"});
            // Leaves a gap of 1000 above the node numbers of the first tree, so the two trees of
            // the company do not share an RMT_ANIV.
            const int base = int(state.Nodes.size()) + 1000;
            nivel.Rows.append(Audit(rng) +
                              QVariantList{plan.Code, 2, "BI", 1, 1001, 1, U("Regional Centro")});
            nivel.Rows.append(Audit(rng) +
                              QVariantList{plan.Code, 2, "BI", 2, 2001, 1, U("Área Administrativa")});
            anive.Rows.append(Audit(rng) +
                              QVariantList{plan.Code, 2, "BI", base, 0, 1, 1001, 1, Null(), "S"});
            anive.Rows.append(Audit(rng) +
                              QVariantList{plan.Code, 2, "BI", base + 1, base, 2, 2001, 1, Null(), "S"});
        }
        // The state is moved, not copied, and must not be used in this method afterwards.
        FStates.push_back(std::move(state));
    }

    // Writes positions, employees and contracts of one company. An employee gets one current
    // contract and sometimes an earlier one, and the contracts are also kept in the state for
    // Locations.
    void People(const CompanyPlan& plan, int index) {
        CompanyState& state = FStates[size_t(index)];
        Rng& rng = FRng;
        auto& cargo = Table("BI_CARGO", WithAudit({"COD_EMPR", "COD_CARG", "NOM_CARG"}));
        for (const auto& p : plan.Positions)
            cargo.Rows.append(Audit(rng) + QVariantList{plan.Code, p.Code, U(p.Name)});

        auto& emple = Table("BI_EMPLE", WithAudit({"COD_EMPR", "COD_EMPL", "TIP_DOCU", "NOM_EMPL", "APE_EMPL",
                                                   "COD_INTE", "SEX_EMPL", "NAC_IONA", "FEC_NACI", "EST_CIVI",
                                                   "DIR_EMPL", "TEL_EMPL", "BOX_MAIL"}));
        auto& contr = Table(
            "NM_CONTR",
            WithAudit({"COD_EMPR", "COD_EMPL", "NRO_CONT", "IND_ACTI", "COD_CARG", "COD_CCOS", "COD_CENP",
                       "COD_AREA", "COD_GPRO", "COD_TNOM", "TIP_CONT", "TIP_SALA", "FOR_PAGO", "COD_ARBO",
                       "IDE_ARBO", "COD_NIV1", "COD_NIV2", "COD_NIV3", "COD_NIV4", "COD_NIV5", "COD_NIV6",
                       "COD_NIV7", "RMT_NIVE", "FEC_INGR", "FEC_RETI", "SAL_BASI"}));

        // A negative option counts as 0. The second company gets a fifth, rounded down, and
        // company 1 the rest: 1000 gives 800 and 200, and 7 gives 6 and 1, so nothing is lost to
        // rounding.
        const int total = std::max(0, FOptions.Employees);
        const int secondShare = total / 5;
        const int count = plan.Code == 1 ? total - secondShare : secondShare;

        // Dependencies where people work: usable leaves, by staffing weight.
        std::vector<int> dependencies;
        // Repeating an index by weight turns an even draw over the list into a weighted one: a
        // leaf of weight 12 is twelve times as likely as one of weight 1. Closed units and inner
        // nodes do not get in.
        for (size_t i = 0; i < state.Nodes.size(); ++i)
            if (state.Nodes[i].Leaf && state.Nodes[i].Usable)
                for (int w = 0; w < state.Nodes[i].Weight; ++w)
                    dependencies.push_back(int(i));

        // Positions by category, repeated by weight; the general manager is placed once.
        std::vector<std::vector<int>> positions(6);
        for (size_t i = 0; i < plan.Positions.size(); ++i)
            for (int w = 0; w < plan.Positions[i].Weight; ++w)
                positions[size_t(plan.Positions[i].Category)].push_back(int(i));
        // Centre 990 is closed, so no contract may be moved to it.
        std::vector<int> costCentres;
        for (const auto& cc : plan.CostCentres)
            if (cc.Code != 990) costCentres.push_back(cc.Code);

        emple.Rows.reserve(emple.Rows.size() + count);
        // Leaves room for an earlier contract for about one employee in five, a little above the
        // 15 percent drawn below. It is just a capacity; more rows still fit.
        contr.Rows.reserve(contr.Rows.size() + count + count / 5);
        state.Contracts.reserve(size_t(count + count / 5));
        double id = plan.FirstId;
        // Runs on over all contracts of the company, earlier ones included, so the serial part of
        // a contract number is not repeated.
        int contractNumber = 0;
        // The doubled entries here and in the next two lists make these values more frequent.
        static const char* kCivil[] = {"S", "C", "C", "U", "U", "D", "V"};
        static const char* kContractTypes[] = {"I", "I", "I", "F", "F", "O", "A"};
        static const char* kPayment[] = {"T", "T", "T", "T", "C", "E"};

        // Writes one NM_CONTR row and remembers the contract. The caller decides on status and
        // dates; the cost centre, number, salary and payroll codes are settled here.
        auto addContract = [&](double employee, int dependency, bool active, char status, const QDate& start,
                               const QDate& end, int positionIndex) {
            const Node& node = state.Nodes[size_t(dependency)];
            const Position& position = plan.Positions[size_t(positionIndex)];
            int costCentre = node.CostCentre;
            // About one contract in eight is charged to a random open centre instead of the unit's
            // own. Such a contract often finds no location with the same centre, and Locations
            // then leaves it unassigned.
            if (rng.Chance(12) && !costCentres.empty())
                costCentre = costCentres[size_t(rng.Below(int(costCentres.size())))];
            // Comes after the random change, so general management is charged to centre 10 in any
            // case.
            if (position.Category == 5) costCentre = 10;
            // Start year and serial padded to six digits: the 42nd contract, starting in 2015,
            // gets "2015-000042".
            const QString number =
                QStringLiteral("%1-%2").arg(start.year()).arg(++contractNumber, 6, 10, QLatin1Char('0'));
            // Pesos in whole thousands; dollars as they are.
            const double salary =
                plan.Code == 1
                    ? double(rng.Between(position.MinSalary / 1000, position.MaxSalary / 1000)) * 1000.0
                    : double(rng.Between(position.MinSalary, position.MaxSalary));
            QVariantList row = Audit(rng);
            // Fills the columns from COD_EMPR to IDE_ARBO in order. The two salary limits are in
            // pesos and give the best-paid positions a fixed "I"; above the first limit no
            // contract type is drawn. The closing 1 and "BI" name the tree that Organisation
            // built.
            row << plan.Code << employee << number << QString(QLatin1Char(status))
                << QString::fromLatin1(position.Code) << costCentre << rng.Between(1, 3) << rng.Between(1, 5)
                << rng.Between(1, 4) << (rng.Chance(80) ? 1 : 2)
                << QString::fromLatin1(position.MaxSalary > 9000000 ? "I" : rng.Pick(kContractTypes))
                << QString::fromLatin1(position.MinSalary > 6000000 ? "I" : "O")
                << QString::fromLatin1(rng.Pick(kPayment)) << 1 << "BI";
            // Level columns below the node's own depth receive 0 from the path.
            for (int level = 1; level <= 7; ++level)
                row << node.Path[level];
            // An invalid date means an open contract and is stored as null.
            row << node.Rmt << start << (end.isValid() ? QVariant(end) : Null()) << salary;
            contr.Rows.append(row);
            state.Contracts.push_back(Contract{employee, number, dependency, costCentre, active});
            // Keeps the first one found, which Notes later links to a note.
            if (active && state.FirstActiveEmployee == 0) state.FirstActiveEmployee = employee;
        };

        for (int e = 0; e < count; ++e) {
            // The step is at least 1, so numbers rise strictly and no two employees of a company
            // share one.
            id += double(1 + rng.Below(plan.IdStep));
            const bool female = rng.Chance(48);
            const QString first = FirstName(rng, female);
            const QString last = Surnames(rng);
            // 0 to 15694 days after 1 January 1960, so births up to 20 December 2002.
            const QDate born = QDate(1960, 1, 1).addDays(rng.Below(43 * 365));
            // The employee's position modulo 97 is added to the name, which separates many people
            // of the same name: employee 109 called María Gómez gets "maria.gomez12". Uniqueness
            // is not ensured.
            const QString mail =
                MailPart(first) + QLatin1Char('.') + MailPart(last) + QString::number(e % 97) +
                (plan.Code == 1 ? QStringLiteral("@andinas.example") : QStringLiteral("@pacifico.example"));
            QVariantList person = Audit(rng);
            // In company 1 about 3 percent get "CE" as document and, by a separate draw, about 2
            // percent another nationality. For the other company the comparison fails first and no
            // draw is used.
            person << plan.Code << id
                   << QString::fromLatin1(plan.Code == 1 && rng.Chance(3) ? "CE" : plan.Document) << first
                   << last << QStringLiteral("E%1").arg(e + 1, 6, 10, QLatin1Char('0'))
                   << (female ? "F" : "M")
                   << QString::fromLatin1(plan.Code == 1 && rng.Chance(2) ? "VENEZOLANA" : plan.Nationality)
                   << born << QString::fromLatin1(rng.Pick(kCivil))
                   << (plan.Coded ? CodedAddress(rng, true) : FreeAddress(rng))
                   << QStringLiteral("3%1").arg(rng.Between(100000000, 249999999)) << mail;
            emple.Rows.append(person);

            // Without a usable unit the employee is kept but gets no contract; the picks below
            // would read from an empty list.
            if (dependencies.empty()) continue;
            int dependency = dependencies[size_t(rng.Below(int(dependencies.size())))];
            // The first employee of company 1 is the general manager. The normal draws are made
            // and then replaced, here for the unit and below for the position.
            if (plan.Code == 1 && e == 0)
                dependency = dependencies.front(); // head office: the first unit of the main branch
            const int category = state.Nodes[size_t(dependency)].Category;
            // Falls back to the administrative positions when the unit's category has none.
            // Category 0 therefore needs at least one position with a weight above zero in any
            // plan.
            const auto& pool =
                positions[size_t(category)].empty() ? positions[0] : positions[size_t(category)];
            int positionIndex = pool[size_t(rng.Below(int(pool.size())))];
            if (plan.Code == 1 && e == 0)
                positionIndex = int(plan.Positions.size()) - 1; // the general manager
            // 0 to 10584 days after 2 January 1995, so the latest hiring date is 25 December 2023.
            const QDate hired = QDate(1995, 1, 2).addDays(rng.Below(29 * 365));
            if (rng.Chance(15)) {
                // An earlier contract that ended before the current one began.
                const QDate earlier = hired.addDays(-rng.Between(400, 2500));
                // The earlier contract starts at least 400 days before the hiring date and ends at
                // most 60 days before it, so it lasts at least 340 days and does not overlap the
                // current one. It is added first and thus gets the lower serial number. The unit
                // is drawn anew, the position is the same.
                addContract(id, dependencies[size_t(rng.Below(int(dependencies.size())))], false, 'I',
                            earlier, hired.addDays(-rng.Between(1, 60)), positionIndex);
            }
            // One draw split into ranges: 0 to 87 give A, 88 to 94 I, 95 to 97 P, 98 J and 99 B,
            // so 88, 7, 3, 1 and 1 percent.
            const int roll = rng.Below(100);
            const char status =
                roll < 88 ? 'A' : (roll < 95 ? 'I' : (roll < 98 ? 'P' : (roll < 99 ? 'J' : 'B')));
            // Contracts in state A have no end date; the others end 200 to 4000 days after hiring.
            // Just those in state A count as active for the assignment in Locations.
            addContract(id, dependency, status == 'A', status, hired,
                        status == 'A' ? QDate() : hired.addDays(rng.Between(200, 4000)), positionIndex);
        }
    }

    // Creates the locations of one company in three groups, then assigns active contracts to them.
    // The groups are later told apart by their position in the list, so the order in which they
    // are added matters.
    void Locations(const CompanyPlan& plan, int index) {
        CompanyState& state = FStates[size_t(index)];
        Rng& rng = FRng;
        auto& ubifi = Table("SO_UBIFI",
                            WithAudit({"COD_EMPR", "COD_CCOS", "RMT_NIVE", "RMT_UBIF", "COD_ARBO", "IDE_ARBO",
                                       "COD_NIV1", "COD_NIV2", "COD_NIV3", "COD_NIV4", "COD_NIV5", "COD_NIV6",
                                       "COD_NIV7", "COD_PAIS", "COD_DPTO", "COD_MPIO", "DIR_UBIC", "EDI_FICI",
                                       "NRO_PISO", "EXT_CORP", "COD_ZONA", "CAS_CONT", "ADJ_GUID", "TEL_UBIC",
                                       "EMA_UBIC", "CAP_MAXI", "IND_ACTI", "FEC_CIER"}));
        auto& ubiem =
            Table("SO_UBIEM", WithAudit({"COD_EMPR", "RMT_UBIF", "COD_EMPL", "NRO_CONT", "EXT_EMPL"}));

        // Formats two 64-bit draws as 32 hexadecimal digits cut 8-4-4-4-12. Padding to 16 digits
        // per number is needed, because a small draw would otherwise make the text too short for
        // the cuts.
        auto guid = [&]() {
            const quint64 a = rng.Next(), b = rng.Next();
            const QString hex = QStringLiteral("%1%2")
                                    .arg(a, 16, 16, QLatin1Char('0'))
                                    .arg(b, 16, 16, QLatin1Char('0'))
                                    .toUpper();
            return hex.mid(0, 8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' +
                   hex.mid(20, 12);
        };
        // SO_UBIFI may already hold another company's rows; this is where the rows of this company
        // begin.
        const qsizetype firstRow = ubifi.Rows.size();
        // One address per branch, so the locations of a branch share a building. The complement is
        // left out because the floor is appended later.
        std::vector<QString> branchAddress;
        for (size_t b = 0; b < plan.Branches.size(); ++b)
            branchAddress.push_back(plan.Coded ? CodedAddress(rng, false) : FreeAddress(rng));

        // Adds a row and the matching entry in the state. The arguments are values, so callers may
        // pass fields of an existing entry even though the push_back can move the list. The row
        // stays five columns short until ContactAndCapacity completes it.
        auto addLocation = [&](int dependency, int costCentre, int floor, bool withCountry) {
            const Node& node = state.Nodes[size_t(dependency)];
            const Branch& branch = plan.Branches[size_t(node.Branch)];
            const int rmt = int(state.Locations.size()) + 1;
            QVariantList row = Audit(rng);
            row << plan.Code << costCentre << node.Rmt << rmt << 1 << "BI";
            for (int level = 1; level <= 7; ++level)
                row << node.Path[level];
            // Without a country the three place codes are null, while address and building are
            // still written.
            if (withCountry)
                row << plan.Country << branch.Dpto << branch.Mpio;
            else
                row << Null() << Null() << Null();
            const QString address =
                plan.Coded ? branchAddress[size_t(node.Branch)] + QStringLiteral(" PI %1").arg(floor)
                           : branchAddress[size_t(node.Branch)];
            // The extension joins the branch number, the floor and two random digits: first
            // branch, floor 4 and 7 give "1407".
            row << address << U(branch.Building) << QStringLiteral("Piso %1").arg(floor)
                << QString::number(node.Branch + 1) + QString::number(floor) +
                       QStringLiteral("%1").arg(rng.Below(100), 2, 10, QLatin1Char('0'))
                << QString::fromLatin1(branch.Zone)
                << (rng.Chance(20) ? QVariant(rng.Between(1000, 9999)) : Null()) << guid();
            ubifi.Rows.append(row);
            state.Locations.push_back(Location{rmt, dependency, costCentre});
        };

        // One location per working dependency, on a floor of the branch's building.
        for (size_t i = 0; i < state.Nodes.size(); ++i) {
            const Node& n = state.Nodes[i];
            // Working leaves lie at levels 3 to 5, so the floors run from 4 to 11. The groups
            // below use floors from 12 and from 20, which keeps the further sites of a unit on
            // floors of their own.
            if (n.Leaf && n.Usable) addLocation(int(i), n.CostCentre, 1 + n.Level + rng.Below(6), true);
        }
        // A second site of a few dependencies (another floor), empty for now, and one location whose
        // place was not captured yet.
        const size_t firstSites = state.Locations.size();
        // Takes the first locations at steps of two: 0, 2 and 4, on floors 12, 13 and 14. The
        // modulo keeps the index in range for small companies: with three locations it gives 0, 2
        // and 1.
        for (size_t k = 0; k < std::min<size_t>(3, firstSites); ++k)
            addLocation(state.Locations[k * 2 % firstSites].Dependency,
                        state.Locations[k * 2 % firstSites].CostCentre, 12 + int(k), true);
        if (firstSites > 0)
            addLocation(state.Locations.back().Dependency, state.Locations.back().CostCentre, 1, false);
        // A large site: further floors of the working dependencies, in turn, up to the company's
        // share of the locations asked for (shared out as the employees are).
        const int asked = std::max(0, FOptions.Locations);
        // The same split as for the employees. It acts as a lower limit to fill up to; the
        // locations already created remain even if the share is smaller.
        const int share = plan.Code == 1 ? asked - asked / 5 : asked / 5;
        // The test of firstSites comes first, since the body divides by it and the loop could
        // never end without a site to copy. With 30 first sites, k from 0 to 29 fills floor 20 and
        // k = 30 starts floor 21.
        for (int k = 0; firstSites > 0 && int(state.Locations.size()) < share; ++k) {
            // This reference is valid just until addLocation appends to the same list.
            const Location& site = state.Locations[size_t(k) % firstSites];
            addLocation(site.Dependency, site.CostCentre, 20 + k / int(firstSites), true);
        }

        // Most active contracts of a dependency and cost centre already sit at its first location;
        // "Cargar Empleados" adds the rest. A contract is assigned at most once.
        // On a large site the contracts of a dependency are spread over its floors in turn.
        std::vector<std::vector<int>> locationsOf(state.Nodes.size() * 1000);
        // Holds, per key, how many contracts have been placed so far, which drives the rotation
        // below.
        std::vector<size_t> nextOf(locationsOf.size(), 0);
        // Node index 2 with centre 110 gives 2110. The vectors have 1000 slots per node, so
        // cost-centre codes under 1000 do not collide.
        auto key = [&](int dependency, int costCentre) {
            return size_t(dependency) * 1000 + size_t(costCentre % 1000);
        };
        // Leaves out the second sites and the location without a place, which are meant to stay
        // empty. With 30 first sites, indexes 30 to 33 are skipped and the further floors from 34
        // onwards take part.
        for (size_t l = 0; l < state.Locations.size(); ++l)
            if (l < firstSites || l >= firstSites + std::min<size_t>(3, firstSites) + 1)
                locationsOf[key(state.Locations[l].Dependency, state.Locations[l].CostCentre)].push_back(
                    state.Locations[l].Rmt);
        for (const auto& c : state.Contracts) {
            if (!c.Active) continue;
            const size_t k = key(c.Dependency, c.CostCentre);
            // Skips contracts whose unit and centre have no location, and leaves about a quarter
            // of the others unassigned. The chance is drawn just for contracts that have a
            // location.
            if (locationsOf[k].empty() || rng.Chance(25)) continue;
            // Takes the locations in rotation: with three of them the contracts go to the first,
            // second, third and then the first again.
            const int rmt = locationsOf[k][nextOf[k]++ % locationsOf[k].size()];
            ubiem.Rows.append(
                Audit(rng) +
                QVariantList{plan.Code, rmt, c.Employee, c.Number,
                             rng.Chance(70) ? QVariant(QString::number(rng.Between(4000, 4999))) : Null()});
        }
        // Comes last because the capacities depend on how many contracts were assigned.
        ContactAndCapacity(plan, state, ubifi, firstRow, ubiem, firstSites);
    }

    /// Phone, e-mail, capacity and the active flag of the company's locations, from a generator of
    /// their own so that the rest of the demo data stays as it was before these columns existed.
    void ContactAndCapacity(const CompanyPlan& plan, const CompanyState& state, DemoTable& ubifi, qsizetype firstRow,
                            const DemoTable& ubiem, size_t firstSites) {
        // With seed 1 the companies get 7920 and 7921. FRng is not touched here, so draws can be
        // added in this method without changing the shared sequence.
        Rng rng(quint64(FOptions.Seed) * 7919 + quint64(plan.Code));
        std::map<int, int> headcount;
        // SO_UBIEM also holds other companies' rows and location numbers repeat between companies,
        // so the company is checked first. Indexes 3 and 4 are COD_EMPR and RMT_UBIF, after the
        // three audit columns.
        for (const QVariantList& row : ubiem.Rows)
            if (row.at(3).toInt() == plan.Code) ++headcount[row.at(4).toInt()];
        // Drops the last two digits, which are replaced by a random pair per location: "(601) 742
        // 1100" leaves "(601) 742 11".
        const QString switchboard = QString::fromUtf8(plan.Phone).chopped(2);
        const QString domain =
            QString::fromLatin1(plan.Initials).toLower() + (plan.Country == 1 ? QStringLiteral(".com.co") : QStringLiteral(".com.ec"));
        for (size_t l = 0; l < state.Locations.size(); ++l) {
            const int rmt = state.Locations[l].Rmt;
            // A location without assignments has no entry in the map, and the lookup then yields
            // 0.
            const int assigned = headcount[rmt];
            // One of the empty second sites was closed; the rest are in use.
            const bool closed = firstSites > 2 && l == firstSites + 2;
            // Null means that no capacity was recorded. At indexes 3, 10, 17 and so on, a location
            // with more than one person gets a capacity 1 to 3 below its headcount but at least 1:
            // ten people give 7 to 9, two people give 1. Otherwise about 60 percent get 2 to 15
            // places to spare, or 8 to 15 places when nobody is assigned.
            QVariant capacity = Null();
            if (assigned > 1 && l % 7 == 3)
                capacity = assigned - rng.Between(1, std::min(3, assigned - 1)); // more people than room
            else if (rng.Chance(60))
                capacity = assigned + rng.Between(assigned == 0 ? 8 : 2, 15);
            // Locations and rows were added together, so location l of the company is row firstRow
            // + l.
            QVariantList& row = ubifi.Rows[firstRow + qsizetype(l)];
            // Appends the last five columns in order: phone, e-mail, capacity, active flag and
            // closing date. The closing date falls 7 days per company code after 28 June 2024, so
            // 5 July for company 1 and 12 July for company 2.
            row << (rng.Chance(85) ? QVariant(switchboard + QStringLiteral("%1").arg(rng.Below(100), 2, 10, QLatin1Char('0')))
                                   : Null())
                << (rng.Chance(60) ? QVariant(QStringLiteral("ubicacion%1@%2").arg(rmt).arg(domain)) : Null())
                << capacity << (closed ? "N" : "S")
                << (closed ? QVariant(QDate(2024, 6, 28).addDays(7 * plan.Code)) : Null());
        }
    }

    void Notes() {
        Rng& rng = FRng;
        // The audit columns stand at the end in this table, so the rows list all 24 values
        // themselves and do not use Audit.
        auto& notas = NewTable(FTables, "GN_NOTAS",
                               {"FOR_NOTA", "RMT_NOTA", "CAM_NOTA", "CON_CAMP", "ALE_NOTA", "TIP_ALER",
                                "FEC_ALER", "CUM_ALER", "TEM_NOTA", "PRI_ALER", "COR_ALER", "USU_NOTA",
                                "USU_ALTE", "FEC_NOTA", "DES_NOT1", "DES_NOT2", "DES_NOT3", "DES_NOT4",
                                "DES_NOT5", "MOS_NOTA", "LIT_NOTA", "ACT_USUA", "ACT_HORA", "ACT_ESTA"});
        const QString form = QStringLiteral("FrmPelmar");
        // A fixed moment, two days after the latest date StampTime can give; the later notes are
        // dated relative to it.
        const QDateTime written(QDate(2024, 11, 4), QTime(9, 30));
        // A general note, with neither a field nor a value to which it is tied.
        notas.Rows.append({form,
                           1,
                           Null(),
                           Null(),
                           "N",
                           "G",
                           Null(),
                           "N",
                           U("Revisión anual de ubicaciones"),
                           Null(),
                           "N",
                           kDemoUser,
                           kDemoUser,
                           written,
                           U("Verificar extensiones y pisos de cada sede."),
                           U("Actualizar direcciones con la nomenclatura."),
                           Null(),
                           Null(),
                           Null(),
                           "S",
                           U("Antes del cierre del año cada seccional confirma sus ubicaciones físicas."),
                           kDemoUser,
                           written,
                           "A"});
        // Tied to COD_EMPR with value 1, and the one note of the three with an alert date. Its
        // number 2 is used again in the GN_CONOT row below.
        notas.Rows.append({form,
                           2,
                           "COD_EMPR",
                           "1",
                           "S",
                           "U",
                           QDateTime(QDate(2025, 3, 31), QTime(0, 0)),
                           "N",
                           U("Inspección de puestos de trabajo"),
                           "0",
                           "N",
                           kDemoUser,
                           "OPERADOR",
                           written.addDays(2),
                           U("Programar la inspección ergonómica de la planta."),
                           Null(),
                           Null(),
                           Null(),
                           Null(),
                           "S",
                           Null(),
                           kDemoUser,
                           written.addDays(2),
                           "A"});
        // Also tied to company 1, but written by and addressed to OPERADOR and without an alert.
        notas.Rows.append({form,
                           3,
                           "COD_EMPR",
                           "1",
                           "N",
                           "U",
                           Null(),
                           "N",
                           U("Pendientes de señalización"),
                           Null(),
                           "N",
                           "OPERADOR",
                           "OPERADOR",
                           written.addDays(5),
                           U("Faltan rutas de evacuación en el piso 3."),
                           Null(),
                           Null(),
                           Null(),
                           Null(),
                           "S",
                           Null(),
                           "OPERADOR",
                           written.addDays(5),
                           "A"});
        // With no active employee in the first company, for example when no employees are asked
        // for, the GN_CONOT table is not created at all.
        if (!FStates.empty() && FStates[0].FirstActiveEmployee != 0) {
            auto& conot =
                NewTable(FTables, "GN_CONOT", WithAudit({"FOR_NOTA", "RMT_NOTA", "COD_EMPR", "COD_EMPL"}));
            // The literals 2 and 1 are the number of the second note and the code of the first
            // company.
            conot.Rows.append(Audit(rng) + QVariantList{form, 2, 1, FStates[0].FirstActiveEmployee});
        }
    }

    // The table of that name, created at its first use so that each table appears once.
    DemoTable& Table(const QString& name, const QStringList& columns) {
        // The search goes by name alone; for an existing table the column list passed in is
        // ignored, so callers have to fill rows in the order used at its creation.
        for (auto& t : FTables)
            if (t.Name == name) return t;
        return NewTable(FTables, name, columns);
    }

    DemoOptions FOptions;
    Rng FRng;
    std::vector<CompanyPlan> FPlans;
    std::vector<CompanyState> FStates;
    Tables FTables;
};

} // namespace

// A new generator per call means that nothing carries over between calls, and no clock or outside
// source is read: within one build, equal options give equal tables.
QList<DemoTable> GenerateDemoData(const DemoOptions& options) {
    return Generator(options).Run();
}
