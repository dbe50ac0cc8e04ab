return require "KSPathUtilsImp"
