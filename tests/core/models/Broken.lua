error "this script does not load"
