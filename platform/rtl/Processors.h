#pragma once

// Processors the calling thread may run on: its affinity mask, bounded by the control group's
// CPU quota (cgroup v2 "cpu.max", v1 "cpu.cfs_quota_us"); at least 1.
int UsableProcessorCount();
