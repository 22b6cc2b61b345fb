#include "Dispatch.h"

#include "TApplication.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace vcl {
namespace {

// The innermost running handler's work for afterwards: handlers nest where one runs an event loop (a dialog, an
// error box). The UI thread's alone.
std::vector<std::function<void()>>* workAfterCurrentHandler = nullptr;

}  // namespace

void dispatchHandler(const std::function<void()>& handler) noexcept
{
    std::vector<std::function<void()>> afterwards;
    auto* const outer = std::exchange(workAfterCurrentHandler, &afterwards);
    std::optional<QString> failure;
    try {
        handler();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("Неизвестная ошибка");
    }
    workAfterCurrentHandler = outer;
    for (const auto& work : afterwards)
        work();
    if (failure)
        Application->ShowException(*failure);
}

void afterHandler(std::function<void()> work)
{
    if (workAfterCurrentHandler)
        workAfterCurrentHandler->push_back(std::move(work));
    else
        work();
}

}  // namespace vcl
