#pragma once

namespace pomora {

class Node;

// Arranges the children of every active layout group below `root`, parents first.
void ApplyLayouts(Node& root);

}  // namespace pomora
