// The diary and the clinical record.
#include "store/schema/schema_catalog.h"

namespace qb::schema {

SchemaArea clinicalArea() { return {}; }

}  // namespace qb::schema
