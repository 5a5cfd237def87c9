/*
 * Renders a finished scan's file-type totals for `scan --types`, either as one JSON object or as a
 * text table under a summary line. WriteTypes picks the form. Both writers send their text through
 * one TCommandOutput, whose Finish gives the exit code and reports to err.
 */
#include "app/cli/TypesCommand.h"

#include "app/cli/CommandOutput.h"
#include "app/cli/JsonText.h"
#include "base/FormatSize.h"
#include "base/TextEncoding.h"

#include <string>

namespace korvane::cli {

namespace {

constexpr std::size_t kSizeWidth = 10;

std::string MeasureText(platform::TSizeMeasure measure) {
    // Any measure other than Allocated is shown as "length", so the JSON "measure" field takes
    // only these two values.
    return measure == platform::TSizeMeasure::Allocated ? "disk usage" : "length";
}

void WriteJson(TCommandOutput& output, const std::filesystem::path& root,
               platform::TFileCounting counting, const TFileTypeTotals& totals) {
    std::string text = "{\"root\": ";
    AppendJsonNative(text, root.native());
    text += ", \"limit\": " + std::to_string(counting.Limit) + ", \"measure\": \"" +
            MeasureText(counting.Measure) + "\", \"bytes\": " + std::to_string(totals.Bytes) +
            ", \"files\": " + std::to_string(totals.Files) + ", \"types\": [";
    for (std::size_t index = 0; index < totals.Rows.size(); ++index) {
        const auto& row = totals.Rows[index];
        // The first row opens without a comma, so the array is valid JSON for any number of rows;
        // with none it stays "types": [].
        text += index == 0 ? "\n  {\"extension\": " : ",\n  {\"extension\": ";
        AppendJsonNative(text, row.Extension);
        text += ", \"bytes\": " + std::to_string(row.Bytes) +
                ", \"files\": " + std::to_string(row.Files) + "}";
    }
    output.Write(text + "]}\n");
}

void WriteLines(TCommandOutput& output, const std::filesystem::path& root,
                platform::TFileCounting counting, const TFileTypeTotals& totals) {
    output.Write("File types of " + OneLine(PathToUtf8(root)) + ": " +
                 std::to_string(totals.Files) + " files larger than " +
                 std::to_string(counting.Limit) + " bytes, " + FormatSize(totals.Bytes) +
                 (counting.Measure == platform::TSizeMeasure::Allocated ? " on disk\n" : "\n"));
    for (const auto& row : totals.Rows) {
        // This is the row's share of all counted bytes. The guard makes an empty total (Bytes 0)
        // print 0.0 % instead of dividing by zero; e.g. 250 of 1000 bytes prints " 25.0 %  ".
        const double share = totals.Bytes > 0 ? 100.0 * static_cast<double>(row.Bytes) /
                                                    static_cast<double>(totals.Bytes)
                                              : 0.0;
        char figures[64];
        std::snprintf(figures, sizeof figures, "%5.1f %%  ", share);
        // An empty extension prints as "(no extension)". Any other is converted to UTF-8,
        // flattened to one line and shown after a dot.
        const auto name = row.Extension.empty()
                              ? std::string("(no extension)")
                              : "." + OneLine(PathToUtf8(std::filesystem::path(row.Extension)));
        // Sizes right-aligned, so that the shares stand in one column.
        auto size = FormatSize(row.Bytes);
        // Pads on the left up to kSizeWidth, e.g. "1.5 MB" (6 characters) gets 4 blanks. A text
        // already that wide or wider gets no padding and pushes its row's columns right.
        size.insert(0, size.size() < kSizeWidth ? kSizeWidth - size.size() : 0, ' ');
        output.Write("  " + size + "  " + figures + std::to_string(row.Files) + " files  " + name +
                     "\n");
    }
}

} // namespace

int WriteTypes(const std::filesystem::path& root, platform::TFileCounting counting, bool json,
               const TFileTypeTotals& totals, std::FILE* out, std::FILE* err) {
    TCommandOutput output(out);
    if (json) {
        WriteJson(output, root, counting, totals);
    } else {
        WriteLines(output, root, counting, totals);
    }
    return output.Finish(err, 0);
}

} // namespace korvane::cli
