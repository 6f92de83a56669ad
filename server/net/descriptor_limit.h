#pragma once
// The process's descriptor limit: every connection holds one.

namespace freightd {

// Raises the soft limit of open descriptors to the hard limit; returns the limit now in force.
long RaiseDescriptorLimit();

}  // namespace freightd
