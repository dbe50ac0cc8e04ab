return require "KSDataImp"
