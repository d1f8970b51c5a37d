// The user's short-date order and separator, read on every call.
#pragma once
#include <string>

namespace kh {

class DateSettings {
public:
    virtual ~DateSettings() = default;
    // 0 month-day-year, 1 day-month-year, 2 year-month-day.
    virtual int dateOrder() const = 0;
    virtual std::string dateSeparator() const = 0;
};

// A settable fake for tests and for batch work without a Windows profile.
class FixedDateSettings : public DateSettings {
public:
    FixedDateSettings(int order = 0, std::string sep = "/") : order_(order), sep_(std::move(sep)) {}
    int dateOrder() const override { return order_; }
    std::string dateSeparator() const override { return sep_; }
    void set(int order, std::string sep) {
        order_ = order;
        sep_ = std::move(sep);
    }

private:
    int order_;
    std::string sep_;
};

}  // namespace kh
