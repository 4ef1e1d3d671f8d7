#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <limits>
#include <memory>
#include <optional>

namespace spreadsheet {

// Where day 0 of a workbook's date serials lies.
enum class DateOrigin { Excel1900, Excel1904 };

struct Cell
{
    enum class Kind { Empty, Number, Text, Date };
    Kind kind = Kind::Empty;
    // Numbers (and the serial of a date when the file holds one); a formula gives its stored result.
    double number = 0;
    QString text;
    // Dates: the date with its time of day as the file holds them.
    QDateTime dateTime;

    bool isEmpty() const { return kind == Kind::Empty; }
};

// Why a file gave no workbook.
enum class OpenFailure {
    None,
    NotFound,
    // Empty, random bytes, a ZIP without a workbook part, an OLE2 file without a workbook stream.
    NotWorkbook,
    // Looks like a workbook but cannot be read to its end: truncated, bit-flipped, its
    // directory at odds with its content, its first sheet missing.
    Damaged,
    // A part, or the parts read together, would unpack past the reader's bounds (zip bombs).
    TooLarge,
    PasswordProtected,
    // A workbook of another kind (OpenDocument) or a sheet format neither reader knows.
    Unsupported,
};

// The first worksheet of a workbook. Columns and rows count from 1 ("A1" is cell(1, 1)).
class Workbook
{
public:
    virtual ~Workbook() = default;
    // Empty past the used range and outside the rows asked for at the opening.
    virtual Cell cell(int column, int row) const = 0;
    virtual DateOrigin dateOrigin() const = 0;
    // The used range: the last row and column holding a cell (0 for an empty sheet).
    virtual int lastRow() const = 0;
    virtual int lastColumn() const = 0;
};

struct OpenResult
{
    std::unique_ptr<Workbook> workbook;
    OpenFailure failure = OpenFailure::None;
};

// The rows to keep while reading; a huge sheet then costs only the rows asked for.
struct RowRange
{
    int first = 1;
    int last = std::numeric_limits<int>::max();
};

// The file's content picks the reader (OLE2 for .xls, ZIP for .xlsx), not its ending.
// Never throws.
OpenResult openWorkbook(const QString& path, RowRange rows = {});

// The message of a failure, naming the file.
QString openFailureText(OpenFailure failure, const QString& path);

// "A" -> 1 ... "IV" -> 256 ... ; 0 for anything that is not column letters.
int columnIndex(QStringView letters);
// 1 -> "A"; empty for 0 and below.
QString columnLetters(int index);

// A date serial with its time of day (to the second); invalid for serials before day 1.
QDateTime serialToDateTime(double serial, DateOrigin origin);
// A date typed as text in one of the fixed forms "2024.03.15.", "2024. 03. 15.", "2024.03.15",
// "2024-03-15", optionally followed by a time of day (cut off); nullopt otherwise.
std::optional<QDate> textToDate(const QString& text);

} // namespace spreadsheet
