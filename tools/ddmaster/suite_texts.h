// The report writer's shipped texts as the demo builder installs them with
// the demo companies: the source of the suite's data dictionary
// (resources/ddmaster.def) and the configuration file
// (resources/qxconfig.dat), compiled into the program byte for byte.
#ifndef TOOLS_DDMASTER_SUITE_TEXTS_H_
#define TOOLS_DDMASTER_SUITE_TEXTS_H_

#include <string_view>

namespace ddmaster {

std::string_view suite_dictionary_source();
std::string_view suite_configuration_text();

}  // namespace ddmaster

#endif  // TOOLS_DDMASTER_SUITE_TEXTS_H_
