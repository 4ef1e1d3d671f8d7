/*
 * Cleans free text into fixed forms: short lines, bare tax numbers, country codes and unit names.
 * The number helpers go through one character filter and then check the length or the start of
 * what is left, so separators in the input do no harm but missing or surplus characters do. The
 * country lookups scan one shared table from top to bottom, which makes the order of its lines
 * part of the result. The functions report nothing when input does not fit: they return a fallback
 * such as an empty string, eight zeros, HU or a dash, and the caller has to recognise it. Apart
 * from the constant tables, built on first use, no state is kept between calls.
 */
#include "navvaluetypes.h"

#include "common/text.h"

using namespace Qt::StringLiterals;

namespace onlineinvoice {
namespace {

// Compares ranges because QChar::isLetter() would also accept accented letters and other
// alphabets, which the filter below has to drop.
bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// QChar::isDigit() would also accept the decimal digits of other scripts; only 0 to 9 may pass
// here.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

// Walks the text once and copies the characters that the flags allow; everything else vanishes
// without a substitute. With both letters and digits off, only inner blanks and dashes can remain.
QString PatternSzamEsVagyBetu(const QString& text,
                              bool upperCase,
                              bool letters,
                              bool keepAccents,
                              bool digits,
                              bool innerBlanks,
                              bool innerDashes)
{
    // Upper-casing comes first because it can lengthen the text ("ß" becomes "SS"), so the
    // positions below must be counted in source and not in text.
    const QString source = upperCase ? text.toUpper() : text;
    QString out;
    // For an empty text this is -1 and the loop does not run.
    const qsizetype last = source.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        // Only ASCII letters pass the tests below, so with keepAccents on an accented letter is
        // dropped, while with it off its folded form can be kept.
        const QChar c = keepAccents ? source.at(i) : common::EkezetNelkuliBetu(source.at(i));
        // Inner refers to the position in source, not in the output: in "(-1" the dash counts as
        // inner although the bracket before it is dropped, so with innerDashes and digits the
        // result is "-1".
        const bool inner = i != 0 && i != last;
        bool keep = false;
        // A blank or dash at either end fails this test, falls through to the letter and digit
        // tests and is dropped there.
        if (innerBlanks && c == u' ' && inner) {
            keep = true;
        } else if (innerDashes && c == u'-' && inner) {
            keep = true;
        } else if (letters && digits) {
            keep = isAsciiLetter(c) || isAsciiDigit(c);
        } else if (letters) {
            keep = isAsciiLetter(c);
        } else if (digits) {
            keep = isAsciiDigit(c);
        }
        if (keep) {
            out.append(c);
        }
    }
    return out;
}

QString singleLine(const QString& text)
{
    return common::SortoresNelkul(text);
}

// Line breaks are turned into blanks before trimming, so that breaks at the ends disappear too. A
// text of nothing but blanks gives an empty string, with no filler put in.
QString SimpleText50NotBlankType(const QString& text)
{
    QString s = singleLine(text).trimmed();
    if (s.size() > 50) {
        // The cut can fall just behind a blank: 49 letters, a blank and another word would leave a
        // blank at the end, and the second trim brings that to 49 characters.
        s = s.left(50).trimmed();
    }
    return s;
}

// Separators do not count, so "1234-5678" gives "12345678". A longer number is not shortened:
// "12345678-1-42" has 11 digits and gives the zeros, so the caller must pass the eight-digit part
// alone.
QString TaxpayerIdType(const QString& text)
{
    const QString digits = PatternSzamEsVagyBetu(text, false, false, true, true, false, false);
    return digits.size() == 8 ? digits : u"00000000"_s;
}

// "de 123-456" becomes "DE123456". The first two characters are only checked to be letters, not
// looked up in the country table. The output is overwritten in either case, and only after the
// text has been read, so both arguments may be the same variable.
void CommunityVatNumberType(const QString& text, QString& number)
{
    const QString s = PatternSzamEsVagyBetu(text, true, true, false, true, false, false);
    // The length test must stay in front, since at(0) and at(1) need a string of at least two
    // characters.
    const bool ok = s.size() >= 4 && s.size() <= 15 && isAsciiLetter(s.at(0)) && isAsciiLetter(s.at(1));
    number = ok ? s : QString();
}

// Each line needs exactly one bar, because the lookups split at the first one. US stands in two
// lines: the long name comes first and is what a lookup by code returns, while the last line lets
// the name "USA" be found as well. The reference stays valid for the whole run.
const QStringList& OrszagKodok()
{
    static const QStringList lines = {
        u"Magyarország|HU"_s,
        u"Afganisztán|AF"_s,
        u"Aland|AX"_s,
        u"Albánia|AL"_s,
        u"Algéria|DZ"_s,
        u"Amerikai Csendes-óceáni szigetek|UM"_s,
        u"Amerikai Egyesült Államok|US"_s,
        u"Amerikai Szamoa|AS"_s,
        u"Amerikai Virgin-szigetek|VI"_s,
        u"Andorra|AD"_s,
        u"Angola|AO"_s,
        u"Anguilla|AI"_s,
        u"Antarktisz|AQ"_s,
        u"Antigua és Barbuda|AG"_s,
        u"Argentína|AR"_s,
        u"Aruba|AW"_s,
        u"Ausztrália|AU"_s,
        u"Ausztria|AT"_s,
        u"Azerbajdzsán|AZ"_s,
        u"Bahama-szigetek|BS"_s,
        u"Bahrein|BH"_s,
        u"Banglades|BD"_s,
        u"Barbados|BB"_s,
        u"Belgium|BE"_s,
        u"Belize|BZ"_s,
        u"Benin|BJ"_s,
        u"Bermuda|BM"_s,
        u"Bhután|BT"_s,
        u"Bissau-Guinea|GW"_s,
        u"Bolívia|BO"_s,
        u"Bosznia-Hercegovina|BA"_s,
        u"Botswana|BW"_s,
        u"Bouvet-sziget|BV"_s,
        u"Brazília|BR"_s,
        u"Brit Indiai-óceáni Terület|IO"_s,
        u"Brit Virgin-szigetek|VG"_s,
        u"Brunei|BN"_s,
        u"Bulgária|BG"_s,
        u"Burkina Faso|BF"_s,
        u"Burundi|BI"_s,
        u"Chile|CL"_s,
        u"Ciprus|CY"_s,
        u"Comore-szigetek|KM"_s,
        u"Cook-szigetek|CK"_s,
        u"Costa Rica|CR"_s,
        u"Curaçao|CW"_s,
        u"Csád|TD"_s,
        u"Csehország|CZ"_s,
        u"Dánia|DK"_s,
        u"Dél-afrikai Köztársaság|ZA"_s,
        u"Déli-Georgia és Déli-Sandwich-szigetek|GS"_s,
        u"Dél-Szudán|SS"_s,
        u"Dél-Korea (Koreai Köztársaság)|KR"_s,
        u"Dominikai Közösség|DM"_s,
        u"Dominikai Köztársaság|DO"_s,
        u"Dzsibuti|DJ"_s,
        u"Ecuador|EC"_s,
        u"Egyenlítői-Guinea|GQ"_s,
        u"Egyesült Arab Emírségek|AE"_s,
        u"Egyesült Királyság|GB"_s,
        u"Egyiptom|EG"_s,
        u"Elefántcsontpart|CI"_s,
        u"Salvador|SV"_s,
        u"Eritrea|ER"_s,
        u"Északi-Mariana-szigetek|MP"_s,
        u"Észak-Korea (Koreai NDK)|KP"_s,
        u"Észtország|EE"_s,
        u"Etiópia|ET"_s,
        u"Falkland-szigetek|FK"_s,
        u"Fehéroroszország|BY"_s,
        u"Feröer|FO"_s,
        u"Fidzsi|FJ"_s,
        u"Finnország|FI"_s,
        u"Francia déli és antarktiszi területek|TF"_s,
        u"Francia Guyana|GF"_s,
        u"Franciaország|FR"_s,
        u"Francia Polinézia|PF"_s,
        u"Fülöp-szigetek|PH"_s,
        u"Gabon|GA"_s,
        u"Gambia|GM"_s,
        u"Ghána|GH"_s,
        u"Gibraltár|GI"_s,
        u"Görögország|GR"_s,
        u"Grenada|GD"_s,
        u"Grönland|GL"_s,
        u"Grúzia|GE"_s,
        u"Guadeloupe|GP"_s,
        u"Guam|GU"_s,
        u"Guatemala|GT"_s,
        u"Guernsey Bailiffség|GG"_s,
        u"Guinea|GN"_s,
        u"Guyana|GY"_s,
        u"Haiti|HT"_s,
        u"Heard-sziget és McDonald-szigetek|HM"_s,
        u"Hollandia|NL"_s,
        u"Honduras|HN"_s,
        u"Hongkong|HK"_s,
        u"Horvátország|HR"_s,
        u"India|IN"_s,
        u"Indonézia|ID"_s,
        u"Irak|IQ"_s,
        u"Irán|IR"_s,
        u"Írország|IE"_s,
        u"Izland|IS"_s,
        u"Izrael|IL"_s,
        u"Jamaica|JM"_s,
        u"Japán|JP"_s,
        u"Jemen|YE"_s,
        u"Jersey Bailiffség|JE"_s,
        u"Jordánia|JO"_s,
        u"Kajmán-szigetek|KY"_s,
        u"Kambodzsa|KH"_s,
        u"Kamerun|CM"_s,
        u"Kanada|CA"_s,
        u"Karácsony-sziget|CX"_s,
        u"Karibi Hollandia ( Bonaire,  Saba,  Sint Eustatius)|BQ"_s,
        u"Katar|QA"_s,
        u"Kazahsztán|KZ"_s,
        u"Kelet-Timor|TL"_s,
        u"Kenya|KE"_s,
        u"Kína|CN"_s,
        u"Kirgizisztán|KG"_s,
        u"Kiribati|KI"_s,
        u"Kókusz (Keeling)-szigetek|CC"_s,
        u"Kolumbia|CO"_s,
        u"Kongói Demokratikus Köztársaság (Zaire)|CD"_s,
        u"Kongói Köztársaság (Kongó)|CG"_s,
        u"Koszovó|XK"_s,
        u"Közép-Afrika|CF"_s,
        u"Kuba|CU"_s,
        u"Kuvait|KW"_s,
        u"Laosz|LA"_s,
        u"Lengyelország|PL"_s,
        u"Lesotho|LS"_s,
        u"Lettország|LV"_s,
        u"Libanon|LB"_s,
        u"Libéria|LR"_s,
        u"Líbia|LY"_s,
        u"Liechtenstein|LI"_s,
        u"Litvánia|LT"_s,
        u"Luxemburg|LU"_s,
        u"Macedónia|MK"_s,
        u"Madagaszkár|MG"_s,
        u"Makaó|MO"_s,
        u"Malajzia|MY"_s,
        u"Malawi|MW"_s,
        u"Maldív-szigetek|MV"_s,
        u"Mali|ML"_s,
        u"Málta|MT"_s,
        u"Man|IM"_s,
        u"Marokkó|MA"_s,
        u"Marshall-szigetek|MH"_s,
        u"Martinique|MQ"_s,
        u"Mauritánia|MR"_s,
        u"Mauritius|MU"_s,
        u"Mayotte|YT"_s,
        u"Mexikó|MX"_s,
        u"Mianmar|MM"_s,
        u"Mikronézia|FM"_s,
        u"Moldova|MD"_s,
        u"Monaco|MC"_s,
        u"Mongólia|MN"_s,
        u"Montenegró|ME"_s,
        u"Montserrat|MS"_s,
        u"Mozambik|MZ"_s,
        u"Namíbia|NA"_s,
        u"Nauru|NR"_s,
        u"Németország|DE"_s,
        u"Nepál|NP"_s,
        u"Nicaragua|NI"_s,
        u"Niger|NE"_s,
        u"Nigéria|NG"_s,
        u"Niue|NU"_s,
        u"Norfolk-sziget|NF"_s,
        u"Norvégia|NO"_s,
        u"Nyugat-Szahara|EH"_s,
        u"Olaszország|IT"_s,
        u"Omán|OM"_s,
        u"Oroszország|RU"_s,
        u"Örményország|AM"_s,
        u"Pakisztán|PK"_s,
        u"Palau|PW"_s,
        u"Palesztina|PS"_s,
        u"Panama|PA"_s,
        u"Pápua Új-Guinea|PG"_s,
        u"Paraguay|PY"_s,
        u"Peru|PE"_s,
        u"Pitcairn-szigetek|PN"_s,
        u"Portugália|PT"_s,
        u"Puerto Rico|PR"_s,
        u"Réunion|RE"_s,
        u"Románia|RO"_s,
        u"Ruanda|RW"_s,
        u"Saint-Barthélemy|BL"_s,
        u"Saint Kitts és Nevis|KN"_s,
        u"Saint Lucia|LC"_s,
        u"Saint-Martin|MF"_s,
        u"Saint-Pierre és Miquelon|PM"_s,
        u"Saint Vincent és a Grenadine-szigetek|VC"_s,
        u"Salamon-szigetek|SB"_s,
        u"San Marino|SM"_s,
        u"Sao Tomé és Príncipe|ST"_s,
        u"Seychelle-szigetek|SC"_s,
        u"Sierra Leone|SL"_s,
        u"Sint Maarten|SX"_s,
        u"Spanyolország|ES"_s,
        u"Norvégia Spitzbergák és Jan Mayen-sziget|SJ"_s,
        u"Srí Lanka|LK"_s,
        u"Suriname|SR"_s,
        u"Svájc|CH"_s,
        u"Svédország|SE"_s,
        u"Szamoa|WS"_s,
        u"Szaúd-Arábia|SA"_s,
        u"Szenegál|SN"_s,
        u"Szent Ilona|SH"_s,
        u"Szerbia|RS"_s,
        u"Szerbia és Montenegró|CS"_s,
        u"Szingapúr|SG"_s,
        u"Szíria|SY"_s,
        u"Szlovákia|SK"_s,
        u"Szlovénia|SI"_s,
        u"Szomália|SO"_s,
        u"Szudán|SD"_s,
        u"Szváziföld|SZ"_s,
        u"Tádzsikisztán|TJ"_s,
        u"Tajvan|TW"_s,
        u"Tanzánia|TZ"_s,
        u"Thaiföld|TH"_s,
        u"Togo|TG"_s,
        u"Tokelau-szigetek|TK"_s,
        u"Tonga|TO"_s,
        u"Törökország|TR"_s,
        u"Trinidad és Tobago|TT"_s,
        u"Tunézia|TN"_s,
        u"Turks- és Caicos-szigetek|TC"_s,
        u"Tuvalu|TV"_s,
        u"Türkmenisztán|TM"_s,
        u"Uganda|UG"_s,
        u"Új-Kaledónia|NC"_s,
        u"Új-Zéland|NZ"_s,
        u"Ukrajna|UA"_s,
        u"Uruguay|UY"_s,
        u"Üzbegisztán|UZ"_s,
        u"Vanuatu|VU"_s,
        u"Vatikán|VA"_s,
        u"Venezuela|VE"_s,
        u"Vietnam|VN"_s,
        u"Wallis és Futuna|WF"_s,
        u"Zambia|ZM"_s,
        u"Zimbabwe|ZW"_s,
        u"Zöld-foki Köztársaság|CV"_s,
        u"USA|US"_s,
    };
    return lines;
}

// Case and surrounding blanks of the code do not matter; an empty or unknown code gives an empty
// string.
QString GetCountryFromISO(const QString& code)
{
    const QString c = code.trimmed().toUpper();
    if (c.isEmpty()) {
        return {};
    }
    // Gives the same name as the first table line, without building or scanning the table; the two
    // spellings must be kept equal.
    if (c == u"HU"_s) {
        return u"Magyarország"_s;
    }
    for (const QString& line : OrszagKodok()) {
        const qsizetype bar = line.indexOf(u'|');
        if (line.mid(bar + 1).toUpper() == c) {
            return line.left(bar);
        }
    }
    return {};
}

// Name and code are tested together on each line, so the earliest line that fits either one wins.
// With the name "Németország" and the code "AT" the result is AT, because Austria's line comes
// before Germany's. The name must match in full apart from case, and neither argument is trimmed
// here.
void CountryCodeType(const QString& name, const QString& code, QString& iso)
{
    const QString n = name.toUpper();
    const QString c = code.toUpper();
    for (const QString& line : OrszagKodok()) {
        const qsizetype bar = line.indexOf(u'|');
        // An empty name or code is left out of the comparison, so the other one alone decides.
        if (!n.isEmpty() && line.left(bar).toUpper() == n) {
            iso = line.mid(bar + 1);
            return;
        }
        if (!c.isEmpty() && line.mid(bar + 1).toUpper() == c) {
            iso = c;
            return;
        }
    }
    // Reached when nothing matched, also when both arguments are empty; from the result alone the
    // caller cannot tell this from a real match of Hungary.
    iso = u"HU"_s;
}

// A code outside the table is not rejected: it stays as its own upper-case text and is only cut to
// length, so "GALLONS" would give "GALLON".
QString unitOfMeasure(const QString& code, const QString& ownUnit)
{
    static const QList<std::pair<QString, QString>> units = {
        {u"PIECE"_s, u"db"_s},
        {u"KILOGRAM"_s, u"kg"_s},
        {u"TON"_s, u"tonna"_s},
        {u"KWH"_s, u"kWh"_s},
        {u"DAY"_s, u"nap"_s},
        {u"HOUR"_s, u"óra"_s},
        {u"MINUTE"_s, u"perc"_s},
        {u"MONTH"_s, u"hónap"_s},
        {u"LITER"_s, u"liter"_s},
        {u"KILOMETER"_s, u"km"_s},
        {u"CUBIC_METER"_s, u"m3"_s},
        {u"METER"_s, u"m"_s},
        {u"LINEAR_METER"_s, u"fm"_s},
        {u"CARTON"_s, u"kart."_s},
        {u"PACK"_s, u"csom."_s},
    };
    const QString c = code.trimmed().toUpper();
    QString unit;
    if (c == u"OWN"_s) {
        unit = singleLine(ownUnit).trimmed();
        const qsizetype slash = unit.indexOf(u'/');
        // Keeps what stands before the first slash: "db/pcs" gives "db". This has to precede the
        // length limit, or part of the second name would get in. A text that begins with a slash
        // ends up empty and becomes the dash below.
        if (slash >= 0) {
            unit = unit.left(slash).trimmed();
        }
    } else {
        unit = c;
        for (const auto& [navCode, hungarian] : units) {
            if (navCode == c) {
                unit = hungarian;
                break;
            }
        }
    }
    // Catches an empty code as well as an own unit that is blank or has nothing before its slash.
    if (unit.isEmpty()) {
        unit = u"-"_s;
    }
    // The Hungarian names in the table are all shorter than the limit, so the cut affects only own
    // units and unknown codes.
    return unit.left(6);
}

} // namespace onlineinvoice
