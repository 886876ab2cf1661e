#pragma once

#include <array>

namespace qb {

// The appointment types every practice has: given to a new practice and restored where missing at every open.
struct DefaultAppointmentType {
    const char* name;
    int durationMinutes;
};

inline constexpr std::array<DefaultAppointmentType, 3> kDefaultAppointmentTypes{{
    {"Consultation", 30},
    {"Follow-up", 15},
    {"Procedure", 45},
}};

}  // namespace qb
