/*
 * Carries out each command on one ServiceState held by reference, which must outlive this object;
 * every method takes the state's lock, or for traffic the control lock, by itself.
 */
#pragma once
// The commands carried out on the shared service state.

#include "request.h"
#include "service_state.h"

namespace tessaro::svc {

class ServiceCommands final : public Commands {
public:
    explicit ServiceCommands(ServiceState &state)
        : state_(state) {}

    std::optional<SvcError> start(const std::string &xray, const std::string &singbox,
                                  const GuardRequest &guard) override;
    void stop() override;
    Status status() override;
    std::optional<Json> takeExit() override;
    std::optional<Traffic> traffic() override;

private:
    ServiceState &state_;
};

} // namespace tessaro::svc
