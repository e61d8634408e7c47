# Tests of the components.
