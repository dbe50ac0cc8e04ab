return require "QFArgumentsImp"
