#pragma once
// What a client statement may do on PostgreSQL, kept by the engine: client statements run under
// the role "tesmar_cliente" (SET LOCAL ROLE in their transaction), which owns nothing, may create
// nothing and holds only the grants below; row-level security policies read the call's user,
// companies, program and writes from transaction-local settings ("tesmar.*") that only the
// server sets.

#include "appserver/SqlBackend.h"

/// The least-privilege role client statements run under.
inline constexpr const char* kPostgresClientRole = "tesmar_cliente";
/// The schema of the views that stand in front of tables clients see only in part, first in the
/// client's search path.
inline constexpr const char* kPostgresClientViews = "tesmar_vistas";

/// Makes the client role, its grants (reads of every table but the server's own, writes of the
/// tables and kinds some program lists in SV_PRTAB, GN_LOGBO insert only), the row-level security
/// policies and the views, and takes away from PUBLIC what would let a client change its settings
/// or reach outside the tables (set_config, PL/pgSQL blocks, large objects, CREATE, TEMP).
/// Does nothing when all of it is in place already. Run by the server's own role, which owns the
/// tables; throws EDatabaseError with what the operator must do when that role cannot.
void EnsurePostgresClientRights(SqlBackend& db);
