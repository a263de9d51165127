// Built only by the layer tests: includes a header of a higher layer than the library it is
// compiled for, which must not be found.
#include UPWARD_HEADER
