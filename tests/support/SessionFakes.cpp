/*
 * Builds the text of a fake session file: AddRows appends rows whose columns all derive from one
 * stamp, and Text joins header, names, rows, filler and an optional section with CR LF.
 */
#include "support/SessionFakes.h"

namespace TestSupport {

void SessionFileText::AddRows(int count, int firstStamp, int step) {
    for (int i = 0; i < count; ++i) {
        const int stamp = firstStamp + i * step;
        // For example, firstStamp 0 and step 10 give row 2 stamp 20, so "1020 20 20".
        rows.push_back(std::to_string(1000 + stamp % 7000) + " " + std::to_string(stamp % 97) + " " +
                       std::to_string(stamp));
    }
}

std::string SessionFileText::Text() const {
    std::string text;
    auto line = [&text](const std::string& content) {
        text += content;
        text += "\r\n";
    };
    for (const auto& h : header)
        line(h);
    line(names);
    for (const auto& row : rows)
        line(row);
    for (int i = 0; i < trailingLines; ++i)
        line("0 0 0");
    // An empty section writes no "[Korvane]" line at all.
    if (!section.empty()) {
        line("[Korvane]");
        for (const auto& s : section)
            line(s);
    }
    return text;
}

} // namespace TestSupport
