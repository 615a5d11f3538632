#pragma once

#include <string_view>

namespace zelkomo {

/// Where the search writes its lines and reports progress.
class SearchSink {
public:
    virtual ~SearchSink() = default;
    /// One combo line, Shift-JIS bytes, without a line break. The view lives only during the call.
    virtual void AppendLine(std::string_view line) = 0;
    /// Asked as the run starts and after each progress report; once false, the run makes no text for
    /// the sink until it is asked again (it still walks, counts, reports and fills the store).
    virtual bool WantsText() { return true; }
    /// Called every 51st counted step with that step's position and candidate number (0 when the
    /// step acted on the position's mode). The window processes its events here.
    virtual void ReportProgress(int position, int candidate) = 0;
    /// Asked at the entry of every step; true ends the search.
    virtual bool IsCancelled() = 0;
};

} // namespace zelkomo
