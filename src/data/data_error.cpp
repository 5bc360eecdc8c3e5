/*
 * Builds one log line, such as data error: gameplay.edt: "saveme.prices": missing, leaving out an
 * empty field name.
 */
#include "data/data_error.hpp"

#include <string>

#include "engine/base/log.hpp"

void reportDataError(std::string_view file, std::string_view field, std::string_view reason) {
    std::string line = "data error: ";
    line.append(file);
    if (!field.empty()) line.append(": \"").append(field).append("\"");
    line.append(": ").append(reason);
    engine::logError(line);
}
