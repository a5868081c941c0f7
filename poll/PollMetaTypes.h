#pragma once

namespace corvane::hmi {

// Registers the joint vector types that travel through the poll workers'
// queued signals, under the names their signatures use. Idempotent; call
// on the owner's thread before connecting a worker.
void registerPollMetaTypes();

} // namespace corvane::hmi
